// The piano roll of a pass: what ZZT plays, drawn from what the pass recorded.
//
// Time runs across, ROLL_TICKS_PER_ROW ticks to a row of the picture, ROLL_TICK_WIDTH
// pixels a tick from ROLL_MARGIN on; a longer pass goes on in further rows below, as a score
// does, and every picture is as wide as a full row. Under a heading of two lines, each row has
// a lane per note from the lowest to the highest that the pass played or dropped, high
// notes at the top, each lane ROLL_LANE_HEIGHT pixels with the note's name on the left
// (letter, "#" for a sharp, octave as #play counts it); under the notes a lane for the
// drums, then a time axis in seconds. Notes played are bars in their lanes, drums bars in
// the drum lane. The events of a line the full queue dropped are red bars, thinner, where
// they would have played had the queue taken the line. A gap between lines is shaded across
// the lanes. Rests and silent note slots (c!, b#) are drawn as nothing. The heading names the
// speed, the start value and the pass's figures, and gives the colours' legend.
#ifndef VELMORA_PREVIEW_ROLL_HPP
#define VELMORA_PREVIEW_ROLL_HPP

#include <cstdint>
#include <string>

#include "lib/picture/image.hpp"
#include "lib/zzt/gamepass.hpp"

namespace preview {

constexpr int ROLL_TICKS_PER_ROW = 600;  // about 33 seconds
constexpr int ROLL_TICK_WIDTH = 2;       // pixels a tick
constexpr int ROLL_LANE_HEIGHT = 9;      // pixels a note lane, the drum lane too
constexpr int ROLL_MARGIN = 40;          // pixels left of tick 0, for the note names

// Where the roll puts things, for a pass: its rows, and inside a row its lanes.
struct RollLayout {
    int lowest = 0;        // lowest and highest note drawn, as octave * 12 + tone
    int highest = 0;
    int rows = 1;
    int headingHeight = 0; // pixels above the first row
    int rowHeight = 0;     // pixels from one row's top to the next one's
    int width = 0;
    int height = 0;

    // The top pixel of a note's lane (octave * 12 + tone) in row 0, or of the drum lane.
    int laneTop(int note) const;
    int drumLaneTop() const;
    // The left pixel of a tick, and the row it falls in.
    static int tickLeft(std::uint64_t tick);
    static int rowOf(std::uint64_t tick);
};

// The layout of a pass recorded with Playback's record set.
RollLayout rollLayout(const zzt::Pass &pass);


// The picture of such a pass, played from this start value.
picture::Image drawRoll(const zzt::Pass &pass, int startValue);

// A note's name in the roll: "C3", "C#3" ... "B6"; note is octave * 12 + tone.
std::string noteName(int note);

}  // namespace preview

#endif
