// The survey's piano roll: every channel of the song as velmora hears it, one lane each.
//
// Layout, in pixels, (0, 0) at the top left:
//   - the title line, "velmora-survey: " and the song's title, at (LEFT_MARGIN, 4), and under
//     it, at y 16, the legend of the two colours of notes;
//   - from y TITLE_HEIGHT, one system per ROWS_PER_SYSTEM rows of the song (8 order
//     positions), one below the other like the systems of a score: its time axis,
//     TOP_OF_SYSTEM high (a label every 10 seconds of the song at normal speed, "m:ss", over a
//     tick mark), then its lanes, channel 1 first, LANE_GAP apart, then SYSTEM_GAP;
//   - the picture is as wide as its widest system and its margins, and at least MIN_WIDTH;
//   - time runs across: row r of a system is ROW_WIDTH pixels from LEFT_MARGIN + ROW_WIDTH * r;
//     a pattern boundary (the start of an order position) is a line across all lanes;
//   - pitch runs up: a lane covers the whole octaves, c to b, of its channel's notes, with
//     semitone() pixels a semitone, the highest at the top; a lane without notes is
//     EMPTY_LANE high. Each c is named on the left ("c3") beside a line under it, the channel
//     number further left;
//   - a note is a bar semitone() high at its pitch, from its row over the rows that hold it
//     (a sample without a period) to one pixel short of the row where the next note or rest
//     begins, and never past its order position, as velmora writes it. Notes velmora moved
//     into its five octaves are drawn in MOVED_NOTE, all others in NOTE.
#ifndef VELMORA_SURVEY_ROLL_HPP
#define VELMORA_SURVEY_ROLL_HPP

#include "lib/picture/image.hpp"
#include "lib/survey/survey.hpp"

namespace survey {

constexpr int LEFT_MARGIN = 40;
constexpr int RIGHT_MARGIN = 8;
constexpr int MIN_WIDTH = 560;      // room for the legend
constexpr int ROW_WIDTH = 2;
constexpr int ROWS_PER_SYSTEM = 512;  // eight patterns of 64 rows
constexpr int TITLE_HEIGHT = 30;    // the title line, the legend line under it and a space
constexpr int TOP_OF_SYSTEM = 16;   // the time axis: labels and tick marks
constexpr int LANE_GAP = 4;
constexpr int SYSTEM_GAP = 12;      // after the last lane of a system
constexpr int EMPTY_LANE = 10;

// Pixels a semitone: 2, or 1 in a song of more than 8 channels, which keeps its lanes short.
int semitone(int channels);

const picture::Color BACKGROUND{255, 255, 255};
const picture::Color LANE{236, 238, 242};
const picture::Color OCTAVE_LINE{200, 204, 214};
const picture::Color PATTERN_LINE{150, 150, 160};
const picture::Color NOTE{24, 64, 160};
const picture::Color MOVED_NOTE{220, 110, 0};
const picture::Color INK{0, 0, 0};

picture::Image drawRoll(const SongSurvey &song);

}  // namespace survey

#endif
