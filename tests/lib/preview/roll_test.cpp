// velmora-preview --roll: the piano roll's PNG, decoded by the tests' own reader, checked
// pixel by pixel against the layout of preview/roll.hpp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pngreader.hpp"
#include "support.hpp"

namespace {

std::string writeCode(const std::string &name, const std::string &code) {
    return writeBytes(name, std::vector<std::uint8_t>(code.begin(), code.end()));
}

RunResult preview(const std::vector<std::string> &arguments) { return runCommand(VELMORA_PREVIEW_PROGRAM, arguments); }

// The colours of the roll.
const picture::Color PAPER{255, 255, 255};
const picture::Color SHARP_LANE{238, 238, 238};
const picture::Color LABEL{80, 80, 80};
const picture::Color NOTE{40, 80, 200};
const picture::Color DROPPED{220, 30, 30};
const picture::Color GAP{255, 222, 150};
const picture::Color DRUM_HIT{20, 120, 50};
const picture::Color OCTAVE_LINE{170, 170, 170};
const picture::Color INK{0, 0, 0};

// The layout: a heading of 2 lines of 14 pixels with 6 above and 6 below (40 pixels), then
// per row 6 pixels, a lane of 9 per note from the highest down, 3, the drum lane of 9, an
// axis of 16 and 6 more. Tick t of a row is at x = 40 + 2 (t mod 600); a row is 600 ticks,
// the picture 40 + 1200 + 12 = 1252 pixels wide.
constexpr int WIDTH = 1252;
int rowHeight(int lanes) { return 6 + 9 * lanes + 3 + 9 + 16 + 6; }
int tickX(int tick) { return 40 + 2 * (tick % 600); }

struct Pixel {
    const char *what;
    int x;
    int y;
    picture::Color color;
};

// At speed 4 from start value 0, cycle 3, six ticks a turn:
// - turn 1, tick 0: 126 c (C3) and a drum 9 fill the idle queue, ticks 1 to 127. "#play d"
//   in the same turn is dropped: it would have sounded after them, on tick 128.
// - the queue runs dry on tick 128; the 23rd turn, tick 132, queues the e (E3), which sounds
//   on tick 133: a gap from 128 to 133. The code ends there; the queue is dry on tick 134.
// Lanes E3, D#3, D3, C#3, C3 (notes 40 down to 36, octave x 12 + tone): E3's lane from y =
// 40 + 6 = 46, D3's from 64, C3's from 82, the drum lane from 82 + 9 + 3 = 94. A note's bar
// fills its lane but the top and bottom pixel, and every tick of it but its last pixel
// column; a dropped note's bar is the middle 3 pixels of the lane.
TEST(PreviewRoll, NotesDrumsDropsAndGapsAreWhereTheyPlayed) {
    std::string idles;
    for (int i = 0; i < 22; ++i) idles += "/i";
    const std::string text = "#play " + std::string(126, 'c') + "9\n#play d\n" + idles + "\n#play e\n";
    const std::string file = writeCode("roll.txt", text);
    const std::string roll = tempPath("roll.png");
    const RunResult run = preview({file, "--roll", roll});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("At start value 0: 0:07.36 (134 ticks), 2 played, 1 dropped, 1 gaps (0:00.27).\n"),
              std::string::npos)
        << run.out;
    const PngContents png = readPng(readFile(roll));
    ASSERT_EQ(png.problem, "");
    EXPECT_EQ(png.width, WIDTH);
    EXPECT_EQ(png.height, 40 + rowHeight(5));

    const Pixel pixels[] = {
        {"the first c, tick 1", tickX(1), 86, NOTE},
        {"the gap after it, the lane of C3", tickX(1) + 1, 86, PAPER},
        {"the 126th c, tick 126", tickX(126), 83, NOTE},
        {"its lane's top row stays clear", tickX(126), 82, PAPER},
        {"no c in the lane of D3", tickX(126), 68, PAPER},
        {"the drum, tick 127", tickX(127), 98, DRUM_HIT},
        {"the dropped d, tick 128", tickX(128), 68, DROPPED},
        {"only the middle of the lane is red", tickX(128), 65, GAP},
        {"the gap, in the lane of E3", tickX(130), 50, GAP},
        {"the gap, in the drum lane", tickX(130), 98, GAP},
        {"the e, tick 133", tickX(133), 50, NOTE},
        {"the lane of C#3 is shaded as a sharp", tickX(60), 77, SHARP_LANE},
        {"past the end of the pass", tickX(300), 77, PAPER},
        {"the C of the name C3, top row", 5, 83, LABEL},
    };
    for (const Pixel &pixel : pixels) EXPECT_EQ(png.at(pixel.x, pixel.y), pixel.color) << pixel.what;
}

// 22 whole notes (w) of 32 ticks, ticks 1 to 704; the queue runs dry on 705: two rows of one lane
// (C3), 49 pixels each. The 19th whole note, ticks 577 to 608, runs off row 0 (to its very
// last column, x = 40 + 2 x 599 + 1) and on in row 1 from x = 40; the 21st, ticks 641 to
// 672, is in row 1 at x = 40 + 2 x 41.
TEST(PreviewRoll, ALongPassWrapsIntoRows) {
    const std::string file = writeCode("long.txt", "#play w" + std::string(22, 'c') + "\n");
    const std::string roll = tempPath("long.png");
    const std::string wav = tempPath("long.wav");
    const RunResult run = preview({file, "-o", wav, "--roll", roll, "--speed", "8"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(fileExists(wav));
    const PngContents png = readPng(readFile(roll));
    ASSERT_EQ(png.problem, "");
    EXPECT_EQ(png.width, WIDTH);
    EXPECT_EQ(png.height, 40 + 2 * rowHeight(1));
    const int row1 = rowHeight(1);
    EXPECT_EQ(png.at(tickX(599), 50), NOTE);
    EXPECT_EQ(png.at(tickX(599) + 1, 50), NOTE);
    EXPECT_EQ(png.at(tickX(600), 50 + row1), NOTE);
    EXPECT_EQ(png.at(tickX(641), 50 + row1), NOTE);
    EXPECT_EQ(png.at(tickX(705), 50 + row1), PAPER);
}

// The roll of a code at speed 4, checked for its size and its pixels. Speed 4 and start
// value 0: every line below is queued on tick 0 and its first event sounds on tick 1. Gives
// the summary printed.
std::string expectRoll(const std::string &name, const std::string &text, int lanes, int rows,
                       const std::vector<Pixel> &pixels) {
    const std::string roll = tempPath(name + ".png");
    const RunResult run = preview({writeCode(name + ".txt", text), "--roll", roll});
    EXPECT_EQ(run.status, 0) << name << ": " << run.out;
    const PngContents png = readPng(readFile(roll));
    EXPECT_EQ(png.problem, "") << name;
    if (png.problem != "") return run.out;
    EXPECT_EQ(png.width, WIDTH) << name;
    EXPECT_EQ(png.height, 40 + rows * rowHeight(lanes)) << name;
    for (const Pixel &pixel : pixels) {
        if (pixel.y >= png.height) {
            ADD_FAILURE() << name << ": " << pixel.what << " lies below the picture";
            continue;
        }
        EXPECT_EQ(png.at(pixel.x, pixel.y), pixel.color) << name << ": " << pixel.what;
    }
    return run.out;
}

// A row is 600 ticks, 0 to 599. A pass ends on the tick its queue runs dry, the first tick
// of silence: a pass of 600 ticks sounds on ticks 1 to 599 and fills one row; one of 601
// sounds on tick 600 as well, the first of row 1. The notes are 18 whole ones (576 ticks) and
// then a half, an eighth, a sixteenth and a thirty-second (16, 4, 2, 1): 599 ticks from tick 1,
// dry on tick 600; without the last, dry on 599; with a second sixteenth instead, dry on 601,
// the last c on ticks 599 and 600. One lane, C3, from y 46; row 1 is 49 pixels lower.
TEST(PreviewRoll, ARowHolds600Ticks) {
    const std::string whole = "#play w" + std::string(18, 'c');
    struct Case {
        const char *name;
        std::string text;
        int ticks;
        int rows;
        std::vector<Pixel> pixels;
    };
    const Case cases[] = {
        {"ticks599", whole + "hcicsc\n", 599, 1, {{"the last c, tick 598", tickX(598), 50, NOTE}}},
        {"ticks600", whole + "hcicsctc\n", 600, 1, {{"the last c, tick 599", tickX(599), 50, NOTE}}},
        {"ticks601", whole + "hcicscsc\n", 601, 2,
         {{"the last c, tick 599", tickX(599), 50, NOTE}, {"and on tick 600, in row 1", tickX(600), 50 + 49, NOTE}}},
    };
    for (const Case &c : cases) {
        const std::string out = expectRoll(c.name, c.text, 1, c.rows, c.pixels);
        EXPECT_NE(out.find("(" + std::to_string(c.ticks) + " ticks)"), std::string::npos) << c.name << ": " << out;
    }
}

// The lanes run from the lowest to the highest note that sounds, played or dropped, and the
// rows as far as the last event, played or dropped.
// - c! and b# land on note slots without a frequency (octave 2's slot 15, octave 3's slot
//   12): silent, no lanes of their own and no bars. "c!cb#d" plays on ticks 1 to 4, of which
//   only the c (tick 2) and the d (tick 4) sound: lanes D3, C#3 and C3, from y 46, 55, 64.
// - 127 c and a d are 128 events; in a line of 255 bytes the d keeps only its code, no event.
//   Dropped behind the c of tick 1, its c would have played on ticks 2 to 128: one lane, C3,
//   and no D3.
// - 127 c, then a line of 19 whole notes, dropped: they would have played from tick 128 to
//   735, 608 ticks, into row 1. The pass itself ends on tick 128, but the rows go on to tick
//   736, and the lanes of row 1 (the drum lane from y 58 + 49 = 107) as far as tick 736, x
//   40 + 2 x 136 + 1 = 313.
TEST(PreviewRoll, LanesAndRowsCoverWhatSoundsAndWhatWasDropped) {
    struct Case {
        const char *name;
        std::string text;
        int lanes;
        int rows;
        std::vector<Pixel> pixels;
    };
    const Case cases[] = {
        {"silent", "#play c!cb#d\n", 3, 1,
         {{"the c, tick 2", tickX(2), 68, NOTE},
          {"the d, tick 4", tickX(4), 50, NOTE},
          {"no c! on tick 1 in the lane of C3", tickX(1), 68, PAPER},
          {"no b# on tick 3 in the lane of D3", tickX(3), 50, PAPER},
          {"no b# on tick 3 in the lane of C#3", tickX(3), 59, SHARP_LANE},
          {"nothing above the lanes", tickX(1), 41, PAPER}}},
        {"lone", "#play c\n#play " + std::string(127, 'c') + "d\n", 1, 1,
         {{"the dropped c of tick 128", tickX(128), 50, DROPPED}, {"nothing after it", tickX(129), 50, PAPER}}},
        {"dropped", "#play " + std::string(127, 'c') + "\n#play w" + std::string(19, 'c') + "\n", 1, 2,
         {{"the dropped c, row 0", tickX(300), 50, DROPPED},
          {"the last dropped c, row 1", tickX(735), 50 + 49, DROPPED},
          {"the drum lane of row 1, tick 736", tickX(736) + 1, 111, SHARP_LANE},
          {"and no further", tickX(737), 111, PAPER}}},
    };
    for (const Case &c : cases) expectRoll(c.name, c.text, c.lanes, c.rows, c.pixels);
}

// The time axis: a mark on the first tick of every second, 4 pixels long every five seconds
// and 2 otherwise, and the time centred under the long ones. Second s begins on tick
// ceil(s x 1193182 / 65536) = ceil(s x 18.2065): second 1 on tick 19, 5 on 92, 32 on 583,
// 33 on 601 (row 1, tick 1), 35 on 638 (row 1, tick 38). "0:05" is 4 glyphs, 23 pixels,
// from x - 11. 21 whole c and a c#: ticks 1 to 704, dry on 705; two lanes, C#3 and C3, from
// y 46 and 55, the drum lane from 67 and the axis at 67 + 9 + 2 = 78; row 1 is 58 pixels
// lower. Its lanes and axis go as far as the pass, to tick 705: x 40 + 2 x 105 + 1 = 251.
TEST(PreviewRoll, TheAxisMarksEachSecondOnItsTickAndTheLastRowIsWhole) {
    const std::vector<Pixel> pixels = {
        {"the long mark of second 0, tick 0", tickX(0), 82, INK},
        {"the mark of second 1, tick 19", tickX(19), 80, INK},
        {"a short mark", tickX(19), 81, PAPER},
        {"not on tick 18", tickX(18), 80, PAPER},
        {"the long mark of second 5, tick 92", tickX(92), 82, INK},
        {"its label 0:05, the top of the 0", tickX(92) - 11 + 1, 84, LABEL},
        {"left of the 0", tickX(92) - 11, 84, PAPER},
        {"the mark of second 32, tick 583", tickX(583), 80, INK},
        {"second 33, row 1, tick 601", tickX(601), 138, INK},
        {"no mark on row 1's first tick", tickX(600), 138, PAPER},
        {"the long mark of second 35, tick 638", tickX(638), 140, INK},
        {"its label 0:35", tickX(638) - 11 + 1, 142, LABEL},
        {"row 1: the name C#3", 4, 106, LABEL},
        {"row 1: the name of the drums", 8, 126, LABEL},
        {"row 1: the c# up to tick 704", tickX(704), 108, NOTE},
        {"row 1: the lane of C#3 to tick 705", tickX(705) + 1, 108, SHARP_LANE},
        {"row 1: the lane of C#3 no further", tickX(706), 108, PAPER},
        {"row 1: the line under C3", tickX(705) + 1, 121, OCTAVE_LINE},
        {"row 1: the drum lane to tick 705", tickX(705) + 1, 129, SHARP_LANE},
        {"row 1: the drum lane no further", tickX(706), 129, PAPER},
        {"row 1: the axis to tick 705", tickX(705) + 1, 136, INK},
        {"row 1: the axis no further", tickX(706), 136, PAPER},
    };
    expectRoll("axis", "#play w" + std::string(21, 'c') + "c#\n", 2, 2, pixels);
}

TEST(PreviewRoll, FailuresLeaveNoPicture) {
    const std::string good = writeCode("good.txt", "#play c\n");
    // Lines of 127 notes of 256 ticks (32512 ticks) every 40 turns of a cycle past 420: one
    // turn in 420 game ticks, on CurrentTick 1, 840 ticks at speed 4, so a line every 33600
    // ticks. The object runs off its code on turn 801, tick 20 x 33600 = 672000, where the
    // pass ends: 1120 rows of 600 ticks of one lane, 40 + 1120 x 49 = 54920 pixels.
    std::string huge = "#cycle 500\n";
    for (int line = 0; line < 20; ++line) {
        huge += "#play t3" + std::string(127, 'c') + "\n";
        for (int idle = 0; idle < 40; ++idle) huge += "/i";
        huge += "\n";
    }
    const std::string large = writeCode("large.txt", huge);
    struct Case {
        const char *name;
        std::vector<std::string> arguments;
        std::string out;
    };
    const Case cases[] = {
        {"unwritable", {good, "--roll", tempPath("no-such-directory/roll.png")}, "ERROR: Could not open file for output.\n"},
        {"over the input", {good, "--roll", good}, "ERROR: Output file is the input file.\n"},
        {"too large", {large, "-o", tempPath("large.wav"), "--roll", tempPath("large.png")},
         "ERROR: The roll would be too large a picture (1252 x 54920 pixels, more than 64 million).\n"},
    };
    for (const Case &c : cases) {
        const RunResult run = preview(c.arguments);
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(run.out, c.out) << c.name;
    }
    EXPECT_EQ(readFile(good), "#play c\n");
    // Nothing is written when the roll is too large, not even the WAV.
    EXPECT_FALSE(fileExists(tempPath("large.png")));
    EXPECT_FALSE(fileExists(tempPath("large.wav")));
}

}  // namespace
