// What the preview refuses, as the failures the library returns: no program is run.
#include "lib/preview/refusal.hpp"

#include <gtest/gtest.h>

#include <string>

#include "lib/zzt/gamepass.hpp"
#include "lib/zzt/ooptext.hpp"

namespace {

// The code of a file's text as ZZT stores it.
std::string stored(const std::string &text) { return zzt::storedCode(zzt::splitLines(text)); }

// Lines of 127 notes of 256 ticks every 40 turns of a cycle past 420: one turn in 420 game
// ticks at speed 4 is 840 ticks, a line every 33600 ticks, 20 lines 672000 ticks: 1120 rows of
// 600 ticks of one lane, 40 + 1120 x 49 = 54920 pixels high, 1252 wide (the roll's layout).
std::string hugeRoll() {
    std::string text = "#cycle 500\n";
    for (int line = 0; line < 20; ++line) {
        text += "#play t3" + std::string(127, 'c') + "\n";
        for (int idle = 0; idle < 40; ++idle) text += "/i";
        text += "\n";
    }
    return text;
}

TEST(PreviewRefusal, EachRefusalGivesItsMessage) {
    const std::string notLooping =
        "needs code that loops, and this code does not: it ends with #end or its last line. "
        "velmora-world --loop writes code that loops.";
    // A WAV file holds (2^32 - 1 - 36) / 2 = 2147483629 samples, 811 minutes at 44100 a
    // second: 13 h 31 min. A tick is 65536 x 44100 / 1193182 = 2422.2 samples, so tick 886580
    // starts at sample 2147483111, inside the limit, and tick 886581 at 2147485533, past it.
    const std::string tooLong = "The sound is longer than a WAV file can hold (13 h 31 min).";
    struct Case {
        const char *what;
        Failure failure;
        std::string message;  // empty: nothing refused
    };
    const Case cases[] = {
        {"music code", preview::checkCode(stored("#cycle 4\n#play cdefgab+c\n/i/i/i/i\n#end\n")), ""},
        {"a command the preview does not run", preview::checkCode(stored("@tune\n#play c\n\n/i\n#give gems 5\n")),
         "Line 5 (\"#give gems 5\") is a command the preview does not run (it runs #cycle, #play, #end and "
         "#restart)."},
        {"a text line", preview::checkCode(stored("#play c\nNow the music starts!\n")),
         "Line 2 (\"Now the music starts!\") is a text line, which ZZT would show as a message."},
        // A NUL ends a line for ZZT: "extra" is a text line after it.
        {"text after a NUL", preview::checkCode(stored(std::string("#cycle 4\n/i/i\0extra\n", 20))),
         "Line 2 (\"/i/i<NUL>extra\") holds after a NUL byte, which ends a line for ZZT, a text line, which ZZT "
         "would show as a message."},
        // A refused line is shown by its first 60 characters.
        {"a long text line", preview::checkCode(stored(std::string(70, 'x') + "\n")),
         "Line 1 (\"" + std::string(60, 'x') + "...\") is a text line, which ZZT would show as a message."},
        {"a condition", preview::checkCode(stored("#cycle 4\n#if alive play c\n")),
         "Line 2 (\"#if alive play c\") is a command that runs only when a condition holds (#if) or a move is "
         "blocked (#try), which the preview cannot know."},
        {"one pass of code that does not loop", preview::checkPasses(1, false), ""},
        {"passes of code that loops", preview::checkPasses(99, true), ""},
        {"passes of code that does not loop", preview::checkPasses(2, false), "--passes 2 " + notLooping},
        {"a roll that fits", preview::checkRollSize(zzt::runPass(stored("#play c\n"), 4, true)), ""},
        {"a roll too large", preview::checkRollSize(zzt::runPass(stored(hugeRoll()), 4, true)),
         "The roll would be too large a picture (1252 x 54920 pixels, more than 64 million)."},
        {"the longest WAV", preview::checkWavLength(886580), ""},
        {"a tick longer", preview::checkWavLength(886581), tooLong},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(bool(c.failure), !c.message.empty()) << c.what;
        EXPECT_EQ(c.failure.message(), c.message) << c.what;
    }
}

}  // namespace
