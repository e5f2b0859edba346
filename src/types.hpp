// Types and tables shared by the module reader, the converter and the play-code writer.
#ifndef VELMORA_TYPES_HPP
#define VELMORA_TYPES_HPP

#include <cstdint>

// One row of a channel, or one time unit of a slot stream.
//   1 to 60  a pitch: (n - 1) % 12 is the letter, (n - 1) / 12 the octave index 0 to 4
//            (1 is the c of the lowest octave, 60 the b of the highest)
//   0        silence
//   -1       the event before goes on
using NoteCode = std::int8_t;

constexpr NoteCode NOTE_REST = 0;
constexpr NoteCode NOTE_HOLD = -1;
constexpr NoteCode NOTE_HIGHEST = 60;

constexpr int ROWS_PER_PATTERN = 64;

// The chosen channels of one stored pattern, already quantised: notes[0..63] are rows 0 to 63
// of the first chosen channel, notes[64..127] those of the second. With one channel chosen,
// the second half is never written and never read.
struct PatternBuffer {
    NoteCode notes[2 * ROWS_PER_PATTERN];
};

// How many time units (thirty-second notes) one pattern row lasts: 4, 2 or 1.
using SpeedMode = std::int8_t;

constexpr SpeedMode SPEED_SLOW = 0;
constexpr SpeedMode SPEED_NORMAL = 1;
constexpr SpeedMode SPEED_FAST = 2;

// The note lengths that #play spells with a single duration code, longest first, in
// thirty-second notes: t 1, s 2, i 4, q 8, h 16, w 32, and each "." adds half again.
constexpr int DURATION_COUNT = 18;

constexpr std::uint8_t EASY_DURATIONS[DURATION_COUNT] = {
    108,    72,    54,     48,   36,    32,  27,     24,   18,
    16,     12,    9,      8,    6,     4,   3,      2,    1,
};
constexpr const char *DURATION_CODES[DURATION_COUNT] = {
    "w...", "w..", "h...", "w.", "h..", "w", "q...", "h.", "q..",
    "h",    "q.",  "i..",  "q",  "i.",  "i", "s.",   "s",  "t",
};

#endif
