#include "lib/zzt/soundqueue.hpp"

#include <cstring>

namespace zzt {

SoundQueue::Queued SoundQueue::play(const PlayEvents &events) {
    if (events.length == 0) return Queued::Nothing;
    if (!isPlaying) {
        std::memcpy(buffer, events.bytes, events.length);
        length = events.length;
        position = 0;
        countdown = 1;
        isPlaying = true;
        return Queued::Started;
    }
    const int unplayed = unplayedBytes();
    if (unplayed + events.length >= CAPACITY) return Queued::Dropped;
    std::memmove(buffer, buffer + position, std::size_t(unplayed));
    std::memcpy(buffer + unplayed, events.bytes, events.length);
    length = unplayed + events.length;
    position = 0;
    return Queued::Appended;
}

SoundQueue::Step SoundQueue::tick() {
    Step step;
    if (!isPlaying) return step;
    --countdown;  // from 0 it wraps to 255: a duration of 0 lasts 256 ticks
    if (countdown != 0) return step;
    // ZZT switches the speaker off before every event, so each one starts afresh. A code byte
    // without a duration after it is not an event.
    step.changed = true;
    if (unplayedBytes() < 2) {
        isPlaying = false;
        step.wentIdle = true;
        return step;
    }
    const std::uint8_t code = buffer[position];
    countdown = buffer[position + 1];
    position += 2;
    step.code = code;
    step.duration = countdown;
    if (code >= FIRST_DRUM_CODE) {
        step.setting.kind = SpeakerSetting::Drum;
        step.setting.drum = static_cast<std::uint8_t>(code - FIRST_DRUM_CODE);
    } else {
        const std::uint16_t divisor = soundDivisor(noteFrequency(code));
        if (divisor != 0) {
            step.setting.kind = SpeakerSetting::Tone;
            step.setting.divisor = divisor;
        }
    }
    return step;
}

std::uint32_t SoundQueue::ticksQueued() const {
    if (!isPlaying) return 0;
    // A countdown of 0 left means 256 ticks, as a duration of 0 does.
    std::uint32_t ticks = eventTicks(countdown);
    for (int at = position + 1; at < length; at += 2) ticks += eventTicks(buffer[at]);
    return ticks;
}

bool SoundQueue::sameFuture(const SoundQueue &other) const {
    if (isPlaying != other.isPlaying) return false;
    if (!isPlaying) return true;
    return countdown == other.countdown && unplayedBytes() == other.unplayedBytes() &&
           std::memcmp(buffer + position, other.buffer + other.position, std::size_t(unplayedBytes())) == 0;
}

}  // namespace zzt
