// The song as the converter reads it: note codes by channel and row.
#ifndef VELMORA_LIB_MOD_SONG_HPP
#define VELMORA_LIB_MOD_SONG_HPP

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

#endif
