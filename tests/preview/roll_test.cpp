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

// The layout: a heading of 2 lines of 14 pixels with 6 above and 6 below (40 pixels), then
// per row 6 pixels, a lane of 9 per note from the highest down, 3, the drum lane of 9, an
// axis of 16 and 6 more. Tick t of a row is at x = 40 + 2 (t mod 600); a row is 600 ticks,
// the picture 40 + 1200 + 12 = 1252 pixels wide.
constexpr int WIDTH = 1252;
int rowHeight(int lanes) { return 6 + 9 * lanes + 3 + 9 + 16 + 6; }
int tickX(int tick) { return 40 + 2 * (tick % 600); }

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

    struct Pixel {
        const char *what;
        int x;
        int y;
        picture::Color color;
    };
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

TEST(PreviewRoll, FailuresLeaveNoPicture) {
    const std::string good = writeCode("good.txt", "#play c\n");
    // Lines of 127 notes of 256 ticks (32512 ticks) every 40 turns of a cycle past 420: one
    // turn in 420 game ticks, on CurrentTick 1, 840 ticks at speed 4, so a line every 33600
    // ticks. The object runs off its code on turn 801, tick 20 x 33600 = 672000: 1121 rows of
    // one lane, 40 + 1121 x 49 = 54969 pixels.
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
         "ERROR: The roll would be too large a picture (1252 x 54969 pixels, more than 64 million).\n"},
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
