// Modules that the survey's tests and velmora-survey's whole-program tests share.
#ifndef VELMORA_TESTS_LIB_SURVEY_MODULES_HPP
#define VELMORA_TESTS_LIB_SURVEY_MODULES_HPP

#include "support.hpp"

// A module of four channels played in the order 0, 1, 0 (three positions, 192 rows):
//   1  c, e and g of the middle octave on rows 0, 4, 8 of pattern 0 (samples 1, 1, 2), the c an
//      octave up on row 0 of pattern 1 (sample 1): 3 + 1 + 3 = 7 notes, the lowest c3, the
//      highest c4, sample 1 five times and sample 2 twice.
//   2  notes at the edges of velmora's five octaves on rows 0 to 4 of pattern 0: periods 1800
//      and 4000 lie nearer the b below its lowest c (1712) and further down, 1763 is the last
//      period that is still its lowest c, 56 the last that is still its highest b, and 55 is
//      nearer the c above it. Played twice: 10 notes, 4 too low, 2 too high, c1 to b5.
//   3  no notes: a silent sample with a period, and a period with no sample.
//   4  nothing at all.
ModDescription surveyedModule();

// A module for the roll, 4 channels (2 pixels a semitone):
//   1  c3 (period 428, code 25) on row 0, alone; b3 (code 36) on row 4, held on rows 5 and 6,
//      a rest from row 7. Its notes lie in one octave, c3 to b3: a lane of 12 semitones of 2
//      pixels, 24 high, b3 at its top row and c3 11 semitones, 22 pixels, lower.
//   2  period 4000 on row 0, below velmora's lowest c and so played as c1: a lane of one
//      octave, 24 high, with c1 22 pixels from its top, in the colour of moved notes.
//   3, 4  no notes: lanes of EMPTY_LANE, 10 pixels.
// The lanes start at TITLE_HEIGHT + TOP_OF_SYSTEM = 30 + 16 = 46: lane 1 at 46, lane 2 at
// 46 + 24 + 4 = 74, lane 3 at 102, lane 4 at 116, ending at 126. A system is 16 + 24 + 24 +
// 10 + 10 + 3 gaps of 4 + 12 = 108 high. Row r is at x 40 + 2r.
ModDescription rolledModule(int positions);

#endif
