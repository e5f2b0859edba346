#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "lib/preview/render.hpp"
#include "support.hpp"
#include "wavreader.hpp"

namespace {

const double pi = std::acos(-1.0);

// The first sample of a tick: a tick is 65536 / 1193182 s, at 44100 samples a second.
std::size_t tickSample(std::uint64_t tick) { return std::size_t(tick * 65536 * 44100 / 1193182); }

// Where a tick begins, between samples.
double tickTime(std::uint64_t tick) { return double(tick) * 65536.0 * 44100.0 / 1193182.0; }

// Renders the code at speed 4 through the built program and reads the WAV back. A file that
// is no well-formed WAV fails the test and gives no samples, which each test checks the count
// of before it looks at any.
std::vector<std::int16_t> rendered(const std::string &name, const std::string &code) {
    const std::string input = writeBytes(name + ".txt", std::vector<std::uint8_t>(code.begin(), code.end()));
    const std::string output = tempPath(name + ".wav");
    const RunResult run = runCommand(VELMORA_PREVIEW_PROGRAM, {input, "-o", output});
    EXPECT_EQ(run.status, 0) << run.out;
    const WavContents wav = readWav(readFile(output));
    EXPECT_EQ(wav.problem, "");
    return wav.samples;
}

// The frequency of the wave between two samples, from its upward zero crossings (placed by
// linear interpolation between the samples on each side).
double measuredFrequency(const std::vector<std::int16_t> &samples, std::size_t from, std::size_t to) {
    double first = -1, last = -1;
    int crossings = 0;
    for (std::size_t i = from; i + 1 < to; ++i) {
        if (samples[i] < 0 && samples[i + 1] >= 0) {
            const double at = double(i) + double(-samples[i]) / double(samples[i + 1] - samples[i]);
            if (first < 0) first = at;
            last = at;
            ++crossings;
        }
    }
    return crossings < 2 ? 0 : (crossings - 1) / (last - first) * 44100.0;
}

int peak(const std::vector<std::int16_t> &samples, std::size_t from, std::size_t to) {
    int most = 0;
    for (std::size_t i = from; i < to && i < samples.size(); ++i) most = std::max(most, std::abs(int(samples[i])));
    return most;
}

// "hcqe+++bsxtc": a half-note C of octave 3 on ticks 1 to 16 (divisor 4660), a quarter E on
// 17 to 24 (3705), B of octave 6 on 25 to 32 (308), a rest on 33 and 34, C of octave 6 on 35
// (582); the queue runs dry on tick 36, which ends the pass (the code ran out on tick 0).
// Each note is measured away from its edges, 60 samples (1.4 ms) in from each end.
TEST(PreviewWav, NotesSoundAtTheTimersFrequenciesOnTheirTicks) {
    const std::vector<std::int16_t> samples = rendered("notes", "#play hcqe+++bsxtc\n");
    ASSERT_EQ(samples.size(), tickSample(36));

    struct Note {
        int first, last;  // ticks
        double divisor;
    };
    const Note notes[] = {{1, 16, 4660}, {17, 24, 3705}, {25, 32, 308}, {35, 35, 582}};
    for (const Note &note : notes) {
        const double expected = 1193182.0 / note.divisor;
        const double measured = measuredFrequency(samples, tickSample(note.first) + 60, tickSample(note.last + 1) - 60);
        EXPECT_NEAR(measured, expected, expected * 2e-5) << "the note of divisor " << note.divisor;
    }
    // Silent before the first note, in the rest and after the end of the last note; the
    // first note starts on tick 1 itself: the wave rises through half its height there.
    EXPECT_EQ(peak(samples, 0, tickSample(1) - 60), 0);
    EXPECT_EQ(peak(samples, tickSample(33) + 60, tickSample(35) - 60), 0);
    const auto onset = std::size_t(std::ceil(tickTime(1)));
    EXPECT_LT(samples[onset - 1], samples[onset]);
    EXPECT_LT(samples[onset - 1], 4096 + 1);
    EXPECT_GT(samples[onset + 1], 4096);
    // Well below full scale, overshoot of the steps included.
    EXPECT_LT(peak(samples, 0, samples.size()), 16384);
}

// Drum 1 steps through 1100, 1200 ... 2400 Hz, 1 ms each, in the first 14 ms (617 samples)
// of its event, then falls silent until the event ends. Its first 590 samples (13.38 ms)
// hold 1.1 + 1.2 + ... + 2.3 = 22.1 cycles of the first 13 steps and 0.38 ms of 2400 Hz,
// 0.91 cycles: 23 cycles, 46 zero crossings (give or take the half-cycle in progress at each
// step, which finishes at the old frequency).
TEST(PreviewWav, ADrumSoundsItsStepsThenFallsSilent) {
    const std::vector<std::int16_t> samples = rendered("drum", "#play s1\n");
    ASSERT_EQ(samples.size(), tickSample(3));
    const std::size_t start = tickSample(1);
    int crossings = 0;
    for (std::size_t i = start; i < start + 590; ++i) {
        if ((samples[i] < 0) != (samples[i + 1] < 0)) ++crossings;
    }
    EXPECT_NEAR(crossings, 46, 2);
    EXPECT_GT(peak(samples, start, start + 600), 4096);
    EXPECT_EQ(peak(samples, start + 617 + 60, samples.size()), 0);
}

// A drum step lasts CRT's Delay(1), 1 ms: 1193.182 timer clocks at 1,193,182 a second, not
// 1193. Step k starts floor(k x 1193.182) clocks into the event; by step 6 the 0.182 clocks a
// step add up to one more clock (7159, where 1193 a step gives 7158), by step 14 to two.
TEST(PreviewWav, DrumStepsLastAMillisecondOfTheTimersClock) {
    const std::uint64_t starts[] = {0,    1193, 2386,  3579,  4772,  5965,  7159, 8352,
                                    9545, 10738, 11931, 13125, 14318, 15511, 16704};
    for (int step = 0; step <= 14; ++step) EXPECT_EQ(preview::drumStepClock(step), starts[step]) << step;
}

// With an odd divisor the timer's square wave is high one clock longer than it is low: D of
// octave 1, divisor 16805, is high for 8403 clocks and low for 8402. So each whole period adds
// 1 clock of +8192 to the sum of the samples: 8192 x 44100 / 1193182 = 302.8. The whole note
// sounds from tick 1 (clock 65536) for 32 ticks; the sum runs over 120 whole periods from the
// middle of the first high half (4201.5 clocks in), where the wave is flat at +8192, so that
// both ends of the sum fall in flat high parts: 120 x 302.8 = 36,334, plus +8192 for each
// whole sample by which the rounded window is longer than the exact one. With the halves
// swapped it would be -36,334.
TEST(PreviewWav, AnOddDivisorsFirstHalfWaveIsTheLongerOne) {
    const std::vector<std::int16_t> samples = rendered("odd", "#play --wd\n");
    ASSERT_EQ(samples.size(), tickSample(33));
    const double perClock = 44100.0 / 1193182.0;
    const double from = (65536.0 + 4201.5) * perClock;
    const double to = from + 120.0 * 16805.0 * perClock;
    const auto first = std::size_t(std::ceil(from));
    const auto end = std::size_t(std::ceil(to));
    double sum = 0;
    for (std::size_t i = first; i < end; ++i) sum += samples[i];
    const double expected = 120.0 * 8192.0 * perClock + 8192.0 * (double(end - first) - (to - from));
    EXPECT_NEAR(sum, expected, 3000.0);
}

// Each note starts a fresh cycle: the second of two equal notes begins high again. C of
// octave 1 (divisor 18643) has reached 65536 - 3 x 18643 = 9607 timer clocks into its cycle
// at the end of the first tick, past the half (9322): a wave that ran on would be low there.
TEST(PreviewWav, EveryNoteStartsAFreshCycle) {
    const std::vector<std::int16_t> samples = rendered("fresh", "#play --cc\n");
    // The two c on ticks 1 and 2; the queue runs dry on tick 3.
    ASSERT_EQ(samples.size(), tickSample(3));
    const std::size_t second = tickSample(2);
    const std::size_t half = std::size_t(9322.0 * 44100.0 / 1193182.0);  // samples of the high half
    for (std::size_t i = second + 30; i < second + half - 30; ++i) ASSERT_GT(samples[i], 0) << i;
}

// The power of a frequency in a block of samples weighted by a Blackman-Harris window
// (side lobes below -92 dB), by Goertzel's recurrence.
double power(const std::vector<double> &block, double frequency) {
    const double coefficient = 2 * std::cos(2 * pi * frequency / 44100.0);
    double s1 = 0, s2 = 0;
    for (double x : block) {
        const double s = x + coefficient * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

// B of octave 6, 3873.97 Hz: its odd harmonics from the 7th on lie above 22050 Hz. Drawn as
// a plain square wave they would fold back below it, the 11th (42614 Hz) to 1486 Hz and the
// 9th (34866 Hz) to 9234 Hz, at 1/11 and 1/9 of the fundamental (-21 and -19 dB): whistles.
// Nothing between the harmonics may come within 60 dB of the fundamental.
TEST(PreviewWav, HighNotesDoNotAlias) {
    const std::vector<std::int16_t> samples = rendered("high", "#play +++wb\n");
    const std::size_t size = 16384;
    const std::size_t from = tickSample(2);
    ASSERT_GT(tickSample(33), from + size);
    // The whole note on ticks 1 to 32; the queue runs dry on tick 33.
    ASSERT_EQ(samples.size(), tickSample(33));
    std::vector<double> block(size);
    for (std::size_t i = 0; i < size; ++i) {
        const double phase = 2 * pi * double(i) / double(size - 1);
        const double window = 0.35875 - 0.48829 * std::cos(phase) + 0.14128 * std::cos(2 * phase) - 0.01168 * std::cos(3 * phase);
        block[i] = samples[from + i] * window;
    }
    double fundamental = 0;
    for (double f = 3860; f <= 3890; f += 0.5) fundamental = std::max(fundamental, power(block, f));
    double worst = 0, worstAt = 0;
    auto scan = [&](double low, double high) {
        for (double f = low; f <= high; f += 2.5) {
            const double p = power(block, f);
            if (p > worst) {
                worst = p;
                worstAt = f;
            }
        }
    };
    scan(20, 3780);     // below the fundamental, clear of its main lobe
    scan(3970, 11520);  // between the fundamental and the 3rd harmonic (11621.9 Hz)
    EXPECT_LT(10 * std::log10(worst / fundamental), -60.0) << "at " << worstAt << " Hz";
}

}  // namespace
