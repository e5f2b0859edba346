#include <gtest/gtest.h>

#include <string>

#include "lib/world/musicloop.hpp"
#include "lib/zzt/gamepass.hpp"

using namespace std::string_literals;

namespace {

// At game speed 4 a game tick is 2 timer ticks; the preview's first game tick (tick 0) has
// CurrentTick 1, on which stat 1 runs whatever its cycle, so every cycle's turns fall on the
// ticks that are multiples of 2 * cycle.
TEST(MusicLoop, TheSeamFallsOnTheTurnOnWhichTheLastNoteSounds) {
    struct Case {
        const char *name;
        std::string code;
        std::string looped;
        std::uint64_t passTicks, restTicks, idles;
    };
    const Case cases[] = {
        // Eight quarter notes (64 ticks) paced by 7 idles of 8 ticks: the half note is queued
        // on tick 56 and sounds to tick 80, a multiple of 8, on which a turn falls 3 idles
        // later. Its #restart appends the first line again while the last tick of the half
        // note sounds, so the next pass starts on tick 81, 80 after the first.
        {"on the grid", "#cycle 4\r#play qcdefgab+c\r/i/i/i/i/i/i/i\r#play hc\r",
         "#cycle 4\r#play qcdefgab+c\r/i/i/i/i/i/i/i\r#play hc\r/i/i/i\r#restart\r", 80, 0, 3},
        // The worked example of ZZT's facts: eight notes to tick 8, then turns on 8, 16 and
        // 24, and the fifth turn, on tick 32, runs off the end. That turn is on the grid, so it
        // runs #restart itself; the silence from tick 9 becomes a rest of 24 ticks (a half and
        // a quarter) queued right behind the notes, and the final #end gives way to the loop.
        {"the worked example", "#cycle 4\r#play cdefgab+c\r/i/i/i/i\r#end\r",
         "#cycle 4\r#play cdefgab+c\r#play hxqx\r/i/i/i/i\r#restart\r", 32, 24, 0},
        // Cycle 2 and then 1: the next pass must start on a tick where cycle 2's turns fall,
        // a multiple of 4. The last line is queued on tick 8 and sounds to 11, so a rest of
        // one tick leads to tick 12, two idles of cycle 1 (2 ticks each) after the last turn.
        {"two cycles", "@music\r#cycle 2\r#play cdefgab+c\r/i/i\r#cycle 1\r#play cde\r",
         "@music\r#cycle 2\r#play cdefgab+c\r/i/i\r#cycle 1\r#play cde\r#play tx\r/i/i\r#restart\r", 12, 1, 2},
        // Cycles 2 and 3: the next pass must start where the turns of both fall, every 6 game
        // ticks, 12 timer ticks. The half note sounds 1 to 16; the turn on tick 4 (cycle 2)
        // queues the q.d, 12 ticks, to tick 28. The next multiple of 12 is 36: a rest of 8 (a
        // quarter), and with cycle 3 (6 ticks a turn) 36 / 6 - 4 / 6 = 6 idles from tick 4.
        {"cycles 2 and 3", "#cycle 2\r#play hc\r/i\r#cycle 3\r#play q.d\r",
         "#cycle 2\r#play hc\r/i\r#cycle 3\r#play q.d\r#play qx\r/i/i/i/i/i/i\r#restart\r", 36, 8, 6},
        // ZZT passes over #cycle 0: the cycle stays 4. The half notes sound 1 to 32, the second
        // queued on tick 8; 32 is a multiple of 8, so 32 / 8 - 8 / 8 = 3 idles, no rest.
        {"#cycle 0", "#cycle 4\r#play hc\r/i\r#cycle 0\r#play hd\r",
         "#cycle 4\r#play hc\r/i\r#cycle 0\r#play hd\r/i/i/i\r#restart\r", 32, 0, 3},
        // With cycle 1 a turn comes every 2 ticks: the dotted whole note, 48 ticks, takes
        // 48 / 2 = 24 idles from tick 0, 21 on a line of 42 characters and 3 on the next.
        {"#cycle 1 and a long note", "#cycle 1\r#play w.c\r",
         "#cycle 1\r#play w.c\r/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i\r/i/i/i\r#restart\r", 48, 0, 24},
        // No #cycle and no idle: the idle moves before #restart come at a new object's cycle,
        // 3, every 6 ticks. The notes sound 1 to 7; the next multiple of 6 is 12: a rest of 5
        // (an eighth and a thirty-second) and 12 / 6 = 2 idles from tick 0.
        {"no cycle of its own", "#play cdefgab\r", "#play cdefgab\r#play ixtx\r/i/i\r#restart\r", 12, 5, 2},
        // An empty line after the final #end: the #end still gives way to the loop, and the
        // empty line stays. The half notes sound 1 to 32, the second queued on tick 16:
        // 32 / 8 - 16 / 8 = 2 idles.
        {"#end and an empty line", "#cycle 4\r#play hc\r/i/i\r#play hd\r#end\r\r",
         "#cycle 4\r#play hc\r/i/i\r#play hd\r\r/i/i\r#restart\r", 32, 0, 2},
    };
    for (const Case &c : cases) {
        const world::LoopedCode looped = world::loopCode(c.code);
        ASSERT_TRUE(looped.made) << c.name << ": " << looped.refusal;
        EXPECT_EQ(looped.code, c.looped) << c.name;
        EXPECT_EQ(looped.passTicks, c.passTicks) << c.name;
        EXPECT_EQ(looped.restTicks, c.restTicks) << c.name;
        EXPECT_EQ(looped.idles, c.idles) << c.name;
        // ZZT's editor shows 42 characters of a line.
        for (std::size_t start = 0; start < looped.code.size();) {
            const std::size_t end = looped.code.find('\r', start);
            EXPECT_LE(end - start, 42u) << c.name << ": " << looped.code.substr(start, end - start);
            start = end + 1;
        }

        // Two passes: twice the pass, back to back from tick 1, with no gap and no drop.
        const zzt::Summary two = zzt::runPass(looped.code, 4, false, 2).summary;
        EXPECT_EQ(two.passes, 2u) << c.name;
        EXPECT_EQ(two.gaps, 0u) << c.name;
        EXPECT_EQ(two.linesDropped, 0u) << c.name;
        EXPECT_EQ(two.ticks, 2 * c.passTicks + 1) << c.name;
    }
}

TEST(MusicLoop, CodeThatCannotLoopTheSameWayIsRefused) {
    const struct {
        std::string code;
        const char *refusal;
    } cases[] = {
        {"#cycle 4\r#play c\r/i\r#restart\r", "The code already loops: line 4 is #restart."},
        {"#play c\r#end\r#play d\r", "--loop needs code that runs to its last line, and line 2 ends it with #end."},
        // ZZT halts the object at a NUL where a statement begins: after the idle, on line 2.
        {"#play c\r/i\0\r#play d\r"s,
         "--loop needs code that runs to its last line, and line 2 ends it with a NUL byte, where ZZT halts the object."},
        // 420 is not a multiple of 8: the turns would come at other times in the next pass.
        {"#cycle 8\r#play c\r",
         "--loop needs cycles that divide 420, and line 1 sets #cycle 8: ZZT's tick counter wraps at 420, so "
         "the passes would not keep the same time."},
        {"#cycle 4\r/i\r", "--loop needs code that plays something, and this code plays nothing."},
        {"#play c\rhello\r",
         "--loop needs code that velmora-preview can play, and line 2 is a text line, which ZZT would show as a "
         "message."},
        // The first pass idles once with a new object's cycle, 3, before the code sets 4; the
        // next passes start with 4 already set, so their first idle lasts 4 game ticks, not 3.
        {"#play c\r/i\r#cycle 4\r#play d\r",
         "--loop cannot make this code repeat the same way at game speed 4: velmora-preview --passes 3 does not "
         "hear each pass as the first."},
        // From the preview's start the loop repeats: CurrentTick is 1 on tick 0, the half note
        // sounds 1 to 16, the turn on CurrentTick 5 (tick 8) sets cycle 6 and queues the whole
        // note, to tick 48, and turns on CurrentTick 7, 13, 19 lead to #restart on 25 (tick 48),
        // again 1 mod 4 and 1 mod 6. From start value 9 the first turn (cycle 3) comes on
        // CurrentTick 10, tick 0, the next (1 mod 4) on 13, tick 6, and the turns of cycle 6 on
        // 19, 25, 31 and 37, the last on tick 54: the sound ends on tick 48, and the next pass
        // starts on tick 55, after 6 ticks of silence. The code as given leaves no gap at any start: the half note
        // lasts past the second turn, which comes 1 to 4 game ticks after the first.
        {"#cycle 4\r#play hc\r/i\r#cycle 6\r#play wd\r",
         "--loop cannot make this code repeat the same way at game speed 4: velmora-preview --passes 3 does not "
         "hear each pass as the first."},
    };
    for (const auto &c : cases) {
        const world::LoopedCode looped = world::loopCode(c.code);
        EXPECT_FALSE(looped.made) << c.code;
        EXPECT_EQ(looped.refusal, c.refusal) << c.code;
    }
}

}  // namespace
