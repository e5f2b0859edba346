// What a #play line asks of ZZT's sound queue, and what the PC speaker makes of it.
//
// ZZT translates the text of a #play line into events of two bytes, code and duration:
//   code 0x00          a rest
//   code 0x10..0x6F    a note, octave * 16 + tone (tone 0 = C ... 11 = B; -1 and 12 from
//                      "c!" and "b#" land on slots without a frequency and are silent)
//   code 0xF0..0xF9    a drum, 0xF0 + its digit
//   duration           in timer ticks; 0 lasts 256 ticks
// The speaker gets a frequency from ZZT's note table, through Turbo Pascal's Sound, as a
// divisor of the PC's timer clock.
#ifndef VELMORA_ZZT_PLAYCODE_HPP
#define VELMORA_ZZT_PLAYCODE_HPP

#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/zzt/oopreader.hpp"

namespace zzt {

// One line's translation is built in a string of at most PLAY_BYTE_LIMIT bytes, and bytes
// that do not fit are dropped: PLAY_EVENT_LIMIT whole events, then the code byte of one more
// without its duration, then nothing.
constexpr int PLAY_EVENT_LIMIT = 127;
constexpr int PLAY_BYTE_LIMIT = 255;

constexpr std::uint8_t REST_CODE = 0x00;
constexpr std::uint8_t FIRST_DRUM_CODE = 0xF0;  // codes from here on are drums

// The ticks an event lasts: its duration byte, where 0 lasts 256 ticks (the countdown wraps).
constexpr std::uint32_t eventTicks(std::uint8_t duration) { return duration == 0 ? 256u : duration; }

// The event bytes of one #play line, in the order ZZT queues them.
struct PlayEvents {
    std::uint8_t bytes[PLAY_BYTE_LIMIT];  // code, duration, code, duration ...
    std::uint8_t length = 0;              // bytes in use: twice the number of events, or 255
                                          // when a 128th event left its code byte alone there
    bool cut = false;                     // the text asks for more than PLAY_EVENT_LIMIT events
};

// Translates the text after the command word (the separating space included, at most
// PLAY_TEXT_LIMIT characters, which the caller cuts) as ZZT does: a fresh start at octave 3
// with duration 1, upper and lower case alike, unknown characters skipped.
PlayEvents translatePlay(const std::string &text);

// How much of a statement ZZT plays, if it reaches its play command (as "#play", "# play",
// "#then play", or after the condition of #if or the direction of #try): all of it, or only a
// part, because the text after the command word, up to the CR or NUL that ends it, is longer
// than ZZT reads (PLAY_TEXT_LIMIT) or asks for more events than a line holds (PLAY_EVENT_LIMIT:
// the 128th keeps its code byte alone, which puts whatever is queued after the line out of
// step). textLength, when given, receives the length of that text.
enum class PlayLineFit { NotPlay, Whole, TooLong, TooManyEvents };
PlayLineFit playFit(const std::string &code, const OopStatement &statement, std::size_t *textLength = nullptr);

// The same for the first statement of one line (without its CR).
PlayLineFit playLineFit(const std::string &line, std::size_t *textLength = nullptr);

// The first statement of the code (stored, CR after every line) that ZZT plays only in part,
// on the line of this number (counted from 1).
struct CutPlay {
    int line = 0;
    PlayLineFit fit = PlayLineFit::Whole;
    std::size_t textLength = 0;
};
// False when ZZT plays every #play of the code whole.
bool firstCutPlay(const std::string &code, CutPlay &found);

// The frequency in Hz that ZZT's note table holds for a code below FIRST_DRUM_CODE; 0 for
// the slots that hold none (rests, tones 12 to 15 of an octave, codes 0x01 to 0x0F).
std::uint16_t noteFrequency(std::uint8_t code);

// The PC's timer (PIT) runs at this many clocks per second; the sound timer's tick is 65536
// clocks, and the speaker sounds at PIT_CLOCK / divisor Hz.
constexpr std::uint32_t PIT_CLOCK = 1193182;
constexpr std::uint32_t TICK_CLOCKS = 65536;

// The divisor Turbo Pascal's Sound puts into the timer for a frequency: 1193181 div f. 0 when
// f is 18 Hz or less, for which Sound does nothing at all.
std::uint16_t soundDivisor(std::uint16_t frequency);

// A drum: steps of about 1 ms, each a frequency given to Sound while the speaker stays on,
// then silence for the rest of the event.
struct Drum {
    std::uint8_t steps;           // 1 for drum 0, 14 for the others
    std::uint16_t frequency[14];  // Hz; 0 (drum 3 only) makes Sound do nothing
};

constexpr int DRUM_COUNT = 10;
constexpr int DRUM_STEP_MICROSECONDS = 1000;  // CRT's Delay(1) after each step

// ZZT's drum table, number 0 to 9.
const Drum &drum(int number);

}  // namespace zzt

#endif
