#include "lib/preview/render.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "lib/zzt/playcode.hpp"

namespace preview {

namespace {

// clock * 44100 / 1193182 reduces to clock * 22050 / 596591.
constexpr std::uint64_t SAMPLES_PER = 22050;
constexpr std::uint64_t CLOCKS_PER = 596591;

// A position between samples: the sample at or before it and the fraction beyond.
struct SamplePosition {
    std::int64_t index;
    double fraction;
};

SamplePosition samplePosition(std::uint64_t clock) {
    const std::uint64_t whole = clock / CLOCKS_PER;
    const std::uint64_t part = (clock % CLOCKS_PER) * SAMPLES_PER;
    return {static_cast<std::int64_t>(whole * SAMPLES_PER + part / CLOCKS_PER),
            static_cast<double>(part % CLOCKS_PER) / static_cast<double>(CLOCKS_PER)};
}

// The band-limited step reaches this many samples to each side of the switch.
constexpr int STEP_REACH = 24;
// Points of the step's table per sample, linearly interpolated between.
constexpr int TABLE_POINTS = 64;
// The step's band edge: 18 kHz, so that with the window's transition band the response is
// down by the Blackman window's 74 dB before 22.05 kHz folds anything back.
constexpr double CUTOFF = 18000.0 / SAMPLE_RATE;  // cycles per sample

// The unit step through a Blackman-windowed sinc low-pass: 0 at -STEP_REACH samples, 1/2 at
// the switch, 1 at +STEP_REACH. Built once by integrating the filter finely.
const std::vector<double> &stepTable() {
    static const std::vector<double> table = [] {
        constexpr int points = 2 * STEP_REACH * TABLE_POINTS + 1;
        constexpr int substeps = 16;
        const double pi = std::acos(-1.0);
        auto filter = [&](double x) {
            const double window = 0.42 + 0.5 * std::cos(pi * x / STEP_REACH) + 0.08 * std::cos(2 * pi * x / STEP_REACH);
            const double sinc = x == 0 ? 2 * CUTOFF : std::sin(2 * pi * CUTOFF * x) / (pi * x);
            return sinc * window;
        };
        std::vector<double> built(points);
        const double h = 1.0 / (TABLE_POINTS * substeps);
        double sum = 0;
        built[0] = 0;
        for (int i = 1; i < points; ++i) {
            for (int s = 0; s < substeps; ++s) {
                const double x = -STEP_REACH + ((i - 1) * substeps + s) * h;
                sum += (filter(x) + filter(x + h)) * h / 2;
            }
            built[std::size_t(i)] = sum;
        }
        for (double &value : built) value /= sum;
        return built;
    }();
    return table;
}

// The step at x samples after the switch, from the table.
double bandLimitedStep(double x) {
    const std::vector<double> &table = stepTable();
    const double at = (x + STEP_REACH) * TABLE_POINTS;
    if (at <= 0) return 0;
    const auto below = static_cast<std::size_t>(at);
    if (below + 1 >= table.size()) return 1;
    const double part = at - static_cast<double>(below);
    return table[below] + part * (table[below + 1] - table[below]);
}

// Turns switches of the speaker's level into samples. The level itself is kept as a sum of
// unit switches (delta); around each switch, residual holds the difference between the
// band-limited step and the sudden one. A sample is final once no later switch can reach
// it; the buffers hold the samples from base on, room for a block and the reach of its
// switches.
class Synth {
public:
    static constexpr std::size_t BLOCK = 4096;

    Synth() : residual(CAPACITY, 0.0f), delta(CAPACITY, 0) {}

    // The level goes to -1, 0 or +1 at this clock. Clocks come in order, and none reaches
    // past the buffers: its sample is below base + BLOCK + STEP_REACH.
    void level(std::uint64_t clock, int to) {
        if (to == current) return;
        const SamplePosition at = samplePosition(clock);
        const int jump = to - current;
        current = to;
        delta[std::size_t(at.index + (at.fraction > 0 ? 1 : 0) - base)] += jump;
        for (std::int64_t k = std::max(base, at.index - STEP_REACH + 1); k <= at.index + STEP_REACH; ++k) {
            const double x = static_cast<double>(k - at.index) - at.fraction;
            const double sudden = x >= 0 ? 1.0 : 0.0;
            residual[std::size_t(k - base)] += static_cast<float>(jump * (bandLimitedStep(x) - sudden));
        }
    }

    // The clock from which on a switch changes no sample before base + count (count at most
    // BLOCK): its sample is at least base + count + STEP_REACH - 1.
    std::uint64_t reachClock(std::size_t count) const {
        const std::uint64_t first = std::uint64_t(base) + count + STEP_REACH - 1;
        return (first * CLOCKS_PER + SAMPLES_PER - 1) / SAMPLES_PER;
    }

    // Gives the count samples from base on (at most BLOCK), which must be final.
    void take(std::int16_t *samples, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            running += delta[i];
            const double value = std::round(SPEAKER_LEVEL * (double(running) + double(residual[i])));
            samples[i] = static_cast<std::int16_t>(std::clamp(value, -32768.0, 32767.0));
        }
        std::memmove(residual.data(), residual.data() + count, (CAPACITY - count) * sizeof(float));
        std::memmove(delta.data(), delta.data() + count, (CAPACITY - count) * sizeof(int));
        std::fill(residual.end() - std::ptrdiff_t(count), residual.end(), 0.0f);
        std::fill(delta.end() - std::ptrdiff_t(count), delta.end(), 0);
        base += std::int64_t(count);
    }

    std::uint64_t next() const { return std::uint64_t(base); }

private:
    static constexpr std::size_t CAPACITY = BLOCK + 2 * STEP_REACH + 2;

    std::vector<float> residual;
    std::vector<int> delta;
    std::int64_t base = 0;  // the sample at index 0 of the buffers
    int current = 0;        // the level after the last switch
    int running = 0;        // the level at the sample before base
};

// The timer's channel 2 in mode 3, feeding the speaker.
class Speaker {
public:
    explicit Speaker(Synth &synth) : synth(synth) {}

    // The wave's switches up to (not at) this clock.
    void runUntil(std::uint64_t clock) {
        while (on && nextSwitch < clock) {
            high = !high;
            synth.level(nextSwitch, high ? 1 : -1);
            nextSwitch += halfPeriod();
        }
    }

    // Turbo Pascal's Sound with a divisor (never 0): a fresh cycle when the speaker is off,
    // only a new divisor when it is on.
    void sound(std::uint64_t clock, std::uint16_t newDivisor) {
        divisor = newDivisor;
        if (on) return;
        on = true;
        high = true;
        synth.level(clock, 1);
        nextSwitch = clock + halfPeriod();
    }

    void noSound(std::uint64_t clock) {
        on = false;
        synth.level(clock, 0);
    }

    // ZZT switches the speaker off before every event; a tone that follows at once goes
    // straight on from whatever level the wave was at.
    void offForNextEvent() { on = false; }

private:
    std::uint64_t halfPeriod() const { return high ? (divisor + 1u) / 2u : divisor / 2u; }

    Synth &synth;
    bool on = false;
    bool high = false;
    std::uint16_t divisor = 0;
    std::uint64_t nextSwitch = 0;
};

}  // namespace

std::uint64_t drumStepClock(int step) {
    return std::uint64_t(step) * zzt::PIT_CLOCK * zzt::DRUM_STEP_MICROSECONDS / 1000000u;
}

std::uint64_t clockSample(std::uint64_t clock) { return std::uint64_t(samplePosition(clock).index); }

std::uint64_t tickSample(std::uint64_t tick) { return clockSample(tick * zzt::TICK_CLOCKS); }

// The walk through the changes, resumable at any clock: the speaker's switches come out in
// order, those before a limit at each call.
struct SpeakerRender::State {
    State(const std::vector<zzt::SpeakerChange> &changes, std::uint64_t endTick)
        : changes(changes), endClock(endTick * zzt::TICK_CLOCKS), sampleCount(tickSample(endTick)) {}

    // Makes every switch before the clock.
    void runUntil(std::uint64_t limit) {
        for (;;) {
            if (drum != nullptr) {
                // A drum's step, or after its last step its end: a drum lasts 14 ms at most, an
                // event at least one tick (55 ms).
                const std::uint64_t at = drumStart + drumStepClock(drumStep);
                if (at >= limit) break;
                speaker.runUntil(at);
                if (drumStep == drum->steps) {
                    speaker.noSound(at);
                    drum = nullptr;
                } else {
                    // Sound does nothing for a frequency of 0 (drum 3).
                    const std::uint16_t divisor = zzt::soundDivisor(drum->frequency[drumStep]);
                    if (divisor != 0) speaker.sound(at, divisor);
                    ++drumStep;
                }
                continue;
            }
            if (change == changes.size()) break;
            const std::uint64_t start = changes[change].tick * zzt::TICK_CLOCKS;
            if (start >= limit) break;
            speaker.runUntil(start);
            const zzt::SpeakerSetting &setting = changes[change].setting;
            switch (setting.kind) {
                case zzt::SpeakerSetting::Silent: speaker.noSound(start); break;
                case zzt::SpeakerSetting::Tone:
                    speaker.offForNextEvent();
                    speaker.sound(start, setting.divisor);
                    break;
                case zzt::SpeakerSetting::Drum:
                    speaker.noSound(start);
                    drum = &zzt::drum(setting.drum);
                    drumStart = start;
                    drumStep = 0;
                    break;
            }
            ++change;
        }
        // The wave goes on to the next change, or after the last one to the end.
        const bool walked = drum == nullptr && change == changes.size();
        speaker.runUntil(walked ? std::min(limit, endClock) : limit);
    }

    const std::vector<zzt::SpeakerChange> &changes;
    const std::uint64_t endClock;
    const std::uint64_t sampleCount;
    Synth synth;
    Speaker speaker{synth};
    std::size_t change = 0;            // the next change to make
    const zzt::Drum *drum = nullptr;   // the drum being played, if any
    std::uint64_t drumStart = 0;       // its event's clock
    int drumStep = 0;                  // its next step, or its steps for its end
};

SpeakerRender::SpeakerRender(const std::vector<zzt::SpeakerChange> &changes, std::uint64_t endTick)
    : state(new State(changes, endTick)) {}

SpeakerRender::~SpeakerRender() = default;

std::uint64_t SpeakerRender::sampleCount() const { return state->sampleCount; }

std::size_t SpeakerRender::render(std::int16_t *samples, std::size_t count) {
    std::size_t given = 0;
    while (given < count && state->synth.next() < state->sampleCount) {
        const std::size_t part = static_cast<std::size_t>(
            std::min<std::uint64_t>({count - given, Synth::BLOCK, state->sampleCount - state->synth.next()}));
        state->runUntil(state->synth.reachClock(part));
        state->synth.take(samples + given, part);
        given += part;
    }
    return given;
}

void renderSpeaker(const std::vector<zzt::SpeakerChange> &changes, std::uint64_t endTick, SampleSink &sink) {
    SpeakerRender render(changes, endTick);
    std::vector<std::int16_t> block(Synth::BLOCK);
    while (const std::size_t count = render.render(block.data(), block.size())) sink.write(block.data(), count);
}

}  // namespace preview
