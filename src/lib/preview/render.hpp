// The PC speaker's sound as samples: what zzt/gamepass.hpp's speaker changes sound like.
//
// The speaker is a square wave from the PC's timer, +1 for the first half of each period and
// -1 for the second (with an odd divisor the first half is one timer clock longer), and 0
// while it is off. Every tone starts a fresh cycle at +1; a drum changes only the divisor from
// one 1 ms step to the next, the half-cycle in progress finishing first, as the timer does,
// and switches the speaker off after its last step. Each switch of level is drawn as a
// band-limited step (a windowed-sinc integral), so high notes and drums do not alias.
#ifndef VELMORA_PREVIEW_RENDER_HPP
#define VELMORA_PREVIEW_RENDER_HPP

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "lib/zzt/gamepass.hpp"

namespace preview {

constexpr std::uint32_t SAMPLE_RATE = 44100;

// The peak of the speaker's wave in 16-bit sample units: a quarter of full scale, so that the
// steps' overshoot stays far below it.
constexpr double SPEAKER_LEVEL = 8192.0;

// The sample at which a time in timer clocks falls: floor(clock * 44100 / 1193182), exact.
std::uint64_t clockSample(std::uint64_t clock);

// The first sample of a tick: floor(tick * 65536 * 44100 / 1193182), exact.
std::uint64_t tickSample(std::uint64_t tick);

// When step `step` of a drum starts, in timer clocks from the start of its event: CRT's
// Delay(1) after each step lasts 1 ms, 1193.182 clocks, so floor(step * 1193182 / 1000).
std::uint64_t drumStepClock(int step);

// Where the rendered samples go, a block at a time.
class SampleSink {
public:
    virtual ~SampleSink() = default;
    virtual void write(const std::int16_t *samples, std::size_t count) = 0;
};

// Renders the speaker's changes a piece at a time, each call giving the samples that follow
// the last call's, so that a caller can play the first while the rest is rendered. The pieces
// together are the samples renderSpeaker gives, whatever their sizes. The changes must be in
// tick order, none after endTick, and outlive the object.
class SpeakerRender {
public:
    SpeakerRender(const std::vector<zzt::SpeakerChange> &changes, std::uint64_t endTick);
    SpeakerRender(const SpeakerRender &) = delete;
    SpeakerRender &operator=(const SpeakerRender &) = delete;
    ~SpeakerRender();

    // All the samples of ticks 0 to endTick: tickSample(endTick).
    std::uint64_t sampleCount() const;

    // Writes the next samples into samples, count of them or as many as are left, and gives
    // how many: 0 once every sample is given.
    std::size_t render(std::int16_t *samples, std::size_t count);

private:
    struct State;
    std::unique_ptr<State> state;
};

// Renders ticks 0 to endTick (tickSample(endTick) samples in all) of the speaker's changes,
// which must be in tick order and none after endTick.
void renderSpeaker(const std::vector<zzt::SpeakerChange> &changes, std::uint64_t endTick, SampleSink &sink);

}  // namespace preview

#endif
