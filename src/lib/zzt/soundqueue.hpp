// ZZT's sound queue and the timer interrupt that plays it, for #play's priority -1.
//
// One buffer of at most 255 bytes holds the events still to play, with a read position, a
// one-byte countdown of the current event's ticks and a "playing" flag. A #play line goes
// into an idle queue whole; into a playing one only if the unplayed bytes and the line come
// to less than 255, or else the whole line is dropped. The event sounding now is not
// unplayed: it always finishes. ZZT's own sound effects (priorities 0 to 10) are not modelled,
// since a music object queues none of them.
//
// The bytes are paired as code and duration by their position in the buffer, not by line. A
// line of 255 bytes (a 128th event's code alone at its end) can only start an idle queue,
// since nothing joins a playing one at that length. A line appended behind its lone byte
// gives that byte its first byte, a code, as a duration, and is itself read one byte out of
// step: its durations as codes, its codes as durations. A lone byte with nothing after it is
// never played.
#ifndef VELMORA_ZZT_SOUNDQUEUE_HPP
#define VELMORA_ZZT_SOUNDQUEUE_HPP

#include <cstdint>

#include "lib/zzt/playcode.hpp"

namespace zzt {

// What the speaker is set to do from a tick on.
struct SpeakerSetting {
    enum Kind : std::uint8_t {
        Silent,  // speaker off: a rest, a silent note slot, or the queue gone idle
        Tone,    // a square wave with this divisor
        Drum,    // ZZT's drum of this number, step by step, then off
    };
    Kind kind = Silent;
    std::uint16_t divisor = 0;  // Tone: the timer's divisor, never 0
    std::uint8_t drum = 0;      // Drum: 0 to 9

    bool operator==(const SpeakerSetting &other) const {
        return kind == other.kind && divisor == other.divisor && drum == other.drum;
    }
    bool operator!=(const SpeakerSetting &other) const { return !(*this == other); }
};

class SoundQueue {
public:
    static constexpr int CAPACITY = 255;  // bytes of ZZT's buffer; unplayed bytes and an
                                          // appended line together stay below it

    enum class Queued { Started, Appended, Dropped, Nothing };

    // Queues one #play line at priority -1. Started: the queue was idle and the line's first
    // event starts on the next tick. Nothing: the line has no events.
    Queued play(const PlayEvents &events);

    // What one tick of the timer interrupt does while the queue plays.
    struct Step {
        bool changed = false;    // the speaker was switched at this tick; setting says to what
        bool wentIdle = false;   // no events were left: the queue stops playing
        SpeakerSetting setting;
        std::uint8_t code = 0;      // changed and not wentIdle: the event that starts now,
        std::uint8_t duration = 0;  // its code and duration bytes
    };
    Step tick();

    bool playing() const { return isPlaying; }
    // Bytes after the event sounding now, a lone code byte at the end included.
    int unplayedBytes() const { return length - position; }

    // Ticks from now until the queue runs dry: what is left of the event sounding now and the
    // durations of the whole events after it. 0 when idle.
    std::uint32_t ticksQueued() const;

    // Whether both queues play the same from now on: the same unplayed bytes, the same
    // ticks left of the event sounding now, both playing or both idle.
    bool sameFuture(const SoundQueue &other) const;

private:
    std::uint8_t buffer[CAPACITY] = {};
    int length = 0;             // bytes in the buffer
    int position = 0;           // the next unplayed byte
    std::uint8_t countdown = 0;  // ticks left of the event sounding now
    bool isPlaying = false;
};

}  // namespace zzt

#endif
