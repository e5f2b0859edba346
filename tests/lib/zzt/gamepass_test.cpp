#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.hpp"
#include "lib/zzt/gamepass.hpp"
#include "lib/zzt/ooptext.hpp"

using namespace std::string_literals;

namespace {

std::string code(const std::string &text) { return zzt::storedCode(zzt::splitLines(text)); }

// The speaker's changes as (tick, divisor), 0 for silence and -1 - n for drum n.
std::vector<std::pair<std::uint64_t, int>> heard(const zzt::Pass &pass) {
    std::vector<std::pair<std::uint64_t, int>> changes;
    for (const zzt::SpeakerChange &change : pass.changes) {
        const zzt::SpeakerSetting &s = change.setting;
        changes.emplace_back(change.tick, s.kind == zzt::SpeakerSetting::Tone   ? int(s.divisor)
                                          : s.kind == zzt::SpeakerSetting::Drum ? -1 - s.drum
                                                                                : 0);
    }
    return changes;
}

// The worked example of ZZT's facts at speed 4: the line queued on tick 0 sounds from tick 1,
// eight notes of one tick each with the divisors of the table, silence from tick 9 when the
// queue runs dry, and turns 2 to 5 on ticks 8, 16, 24 and 32, the last one halting.
TEST(GamePass, TheWorkedExamplePlaysTickForTick) {
    const zzt::Pass pass = zzt::runPass(code("#cycle 4\n#play cdefgab+c\n/i/i/i/i\n#end\n"), 4, true);
    const std::vector<std::pair<std::uint64_t, int>> expected = {
        {1, 4660}, {2, 4157}, {3, 3705}, {4, 3499}, {5, 3115}, {6, 2774}, {7, 2470}, {8, 2330}, {9, 0}};
    EXPECT_EQ(heard(pass), expected);
    EXPECT_EQ(pass.summary.ticks, 32u);  // the halt on turn 5 ends the pass
    EXPECT_EQ(pass.summary.linesPlayed, 1u);
    EXPECT_EQ(pass.summary.linesDropped, 0u);
    EXPECT_EQ(pass.summary.gaps, 0u);
    EXPECT_FALSE(pass.summary.loops);
}

TEST(GamePass, LinesPlayAreDroppedOrLeaveGapsAsTheQueueGoes) {
    struct Case {
        const char *name;
        std::string text;
        int speed;
        zzt::Summary expected;  // speed is not compared
    };
    const Case cases[] = {
        // Cycle 3, speed 4: the c sounds on tick 1 and the queue is dry from tick 2; the next
        // turn comes 3 game ticks (6 timer ticks) later, so the d is queued on tick 6 and
        // sounds on tick 7: a gap of ticks 2 to 6, 5 ticks. Dry again from tick 8, the end.
        {"gap", "#play c\n/i\n#play d\n", 4, {0, 8, 2, 0, 1, 5, false}},
        // The same at speed 8 (3 timer ticks a game tick): queued on tick 9, a gap of 8.
        {"gap at speed 8", "#play c\n/i\n#play d\n", 8, {0, 11, 2, 0, 1, 8, false}},
        // At speed 3 the DOS clock decides. From phase 0 it reads floor(tick x 5.4925)
        // hundredths: 0, 5, 10, 16, 21, 27, 32, 38 on ticks 0 to 7, and a game tick begins
        // once 6 have passed since the last: on ticks 0, 2, 3, 5, 7 (5, 5 at the start, then
        // 6, 5, 6, 5). The turns of cycle 3, game ticks 0 and 3, fall on ticks 0 and 5: the d
        // sounds on tick 6, a gap of ticks 2 to 5, 4 ticks. Dry again from tick 7, the end.
        {"gap at speed 3", "#play c\n/i\n#play d\n", 3, {0, 7, 2, 0, 1, 4, false}},
        // 127 events fill the queue on tick 0; the next line, in the same turn, is dropped
        // whole. The 127 ticks play out, dry on tick 128.
        {"drop", "#play " + std::string(127, 'c') + "\n#play d\n", 4, {0, 128, 1, 1, 0, 0, false}},
        // A line appended while the last event sounds is no gap: the c's two ticks are 1 and
        // 2, the idle's turn at speed 1 and cycle 1 comes on tick 1 and queues d for tick 3.
        {"back to back", "#cycle 1\n#play sc\n/i\n#play d\n", 1, {0, 4, 2, 0, 0, 0, false}},
        // The wait before the first line is not a gap, nor the silence after the last. Turns
        // every 6 ticks: the c on turn 3 (tick 12), the code runs out on turn 6 (tick 30).
        {"late start", "/i/i\n#play c\n/i/i/i\n", 4, {0, 30, 1, 0, 0, 0, false}},
        // #restart ends the pass on the game tick it is reached: ticks 0 to 6.
        {"loop", "#play c\n/i\n#restart\n", 4, {0, 6, 1, 0, 0, 0, true}},
        // A line without events is neither played nor dropped.
        {"empty line", "#play\n#play  z\n", 4, {0, 0, 0, 0, 0, 0, false}},
        // A NUL ends the text of #play: the c and the d sound on ticks 1 and 2, and reading
        // goes on after the NUL with a comment, "'ef", not with the notes e and f. The code
        // runs out on tick 0, and the queue on tick 3.
        {"NUL in a #play line", "#play cd\0'ef\n"s, 4, {0, 3, 1, 0, 0, 0, false}},
        // A NUL where a statement begins halts the object on the spot: nothing is queued.
        {"NUL at a line's start", "\0#play c\n"s, 4, {0, 0, 0, 0, 0, 0, false}},
        // After the comment's NUL the #play runs: one tick of c.
        {"NUL after a comment", "'x\0#play c\n"s, 4, {0, 2, 1, 0, 0, 0, false}},
        {"then and spaces", "#then play c\n#  play d\n", 4, {0, 3, 2, 0, 0, 0, false}},
    };
    for (const Case &c : cases) {
        const zzt::Summary s = zzt::runPass(code(c.text), c.speed, false).summary;
        EXPECT_EQ(s.ticks, c.expected.ticks) << c.name;
        EXPECT_EQ(s.linesPlayed, c.expected.linesPlayed) << c.name;
        EXPECT_EQ(s.linesDropped, c.expected.linesDropped) << c.name;
        EXPECT_EQ(s.gaps, c.expected.gaps) << c.name;
        EXPECT_EQ(s.gapTicks, c.expected.gapTicks) << c.name;
        EXPECT_EQ(s.loops, c.expected.loops) << c.name;
    }
}

// "t" and 128 c, then 15 idles, then "qcdefg", at speed 4 with the default cycle 3: turns on
// ticks 0, 6, 12 ... (every 3 game ticks of 2 timer ticks). Turn 1 queues the long line and
// idles; the 15th idle is turn 15 (tick 84), and turn 16 (tick 90) queues "qcdefg" while C 90
// of 127 sounds: 75 bytes unplayed (37 events and the 128th C's lone code 0x30) and 10 more
// come to 85, appended. From tick 128 the buffer reads by position (30 30) (08 32) (08 34)
// (08 35) (08 37): C for 48 ticks, then code 8, a note slot without a frequency, silent for
// 50, 52, 53 and 55 ticks (ticks 176, 226, 278, 331). On tick 386 only the last 08 is left:
// the queue goes idle, which ends the pass (the object ran out of code on tick 90).
TEST(GamePass, ALineQueuedBehindA128thEventPlaysOutOfStep) {
    std::string text = "#play t" + std::string(128, 'c') + "\n";
    for (int i = 0; i < 15; ++i) text += "/i";
    text += "\n#play qcdefg\n";
    const zzt::Pass pass = zzt::runPass(code(text), 4, true);
    const std::vector<std::pair<std::uint64_t, int>> changes = heard(pass);
    ASSERT_EQ(changes.size(), 133u);  // 127 C, then the five pairs and the queue going idle
    for (std::uint64_t tick = 1; tick <= 127; ++tick) {
        EXPECT_EQ(changes[tick - 1], (std::pair<std::uint64_t, int>(tick, 4660)));
    }
    const std::vector<std::pair<std::uint64_t, int>> after = {{128, 4660}, {176, 0}, {226, 0}, {278, 0}, {331, 0}, {386, 0}};
    EXPECT_EQ((std::vector<std::pair<std::uint64_t, int>>(changes.begin() + 127, changes.end())), after);
    EXPECT_EQ(pass.summary.ticks, 386u);
    EXPECT_EQ(pass.summary.linesPlayed, 2u);
    EXPECT_EQ(pass.summary.linesDropped, 0u);
}

// CurrentTick wraps from 420 to 1. With cycle 8, which does not divide 420, stat 1 runs on
// CurrentTick 1, 9, ... 417 (53 turns) and next on 1 again, 4 game ticks later instead of 8.
// At speed 1 a game tick is a timer tick and CurrentTick is tick + 1: turn 1 (#cycle and the
// first idle) on tick 0, idles 2 to 53 on ticks 8 to 416, and the #play on tick 420, sounding
// from tick 421 (without the wrap it would be 425).
TEST(GamePass, CurrentTickWrapsAfter420) {
    std::string text = "#cycle 8\n";
    for (int i = 0; i < 53; ++i) text += "/i";
    text += "\n#play c\n";
    const zzt::Pass pass = zzt::runPass(code(text), 1, true);
    ASSERT_FALSE(pass.changes.empty());
    EXPECT_EQ(pass.changes.front().tick, 421u);
}

// CurrentTick runs 1 to 420, not 0 to 419: with cycle 419, stat 1 is due where CurrentTick mod
// 419 is 1, which is on 1 and on 420, then on 1 again one game tick later. At speed 1 (a game
// tick each timer tick, CurrentTick = tick + 1 up to 420): turn 1 on tick 0 (#cycle, c, the
// idle), turn 2 on CurrentTick 420, tick 419 (d, the idle), turn 3 on CurrentTick 1, tick 420
// (e, appended while the d sounds, and the code runs out). Counting 0 to 419 would leave out
// 420 and put the d on tick 421 and the e on tick 841.
TEST(GamePass, CurrentTickRunsFrom1To420) {
    const zzt::Pass pass = zzt::runPass(code("#cycle 419\n#play c\n/i\n#play d\n/i\n#play e\n"), 1, true);
    const std::vector<std::pair<std::uint64_t, int>> expected = {{1, 4660}, {2, 0}, {420, 4157}, {421, 3705}, {422, 0}};
    EXPECT_EQ(heard(pass), expected);
}

// The demo module's two-channel code: 26 #play lines of one-tick notes (and a few longer
// rests), paced by velmora for speed 4, where each /i is a turn of cycle 4 at 2 timer ticks
// per game tick, 8 ticks. Per line, its ticks of music and the idles after it:
//   line   1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26
//   ticks 18 22 18 22 15 14 19 18 17 16 22 18 18 19 18 22 18 22 15 14 19 18 18 22 18 52
//   idles  2  3  2  3  1  2  3  2  2  2  3  2  2  3  2  3  2  3  1  2  3  2  2  3  2  -
// Line k is queued on tick (ticks per idle) x (idles before it).
//
// Speed 4, 8 ticks per idle: line k is queued at most 7 ticks after the music before it
// started and never after it ended (queued 0 16 40 56 80 88 104 ..., music up to 18 40 58 80
// 95 109 ...), so every line is appended while the one before sounds: no gap, and at most a
// few events wait besides the new line: no drop.
//
// Speed 1, 4 ticks per idle: lines come twice as fast as they play and the queue fills.
// Queued on tick / bytes still unplayed then / bytes of the line, dropped when they come to
// more than 254:
//   1: 0/0/36     2: 8/20/44    3: 20/40/36   4: 28/60/44   5: 40/80/30   6: 44/102/28
//   7: 52/114/22  8: 64/112/36  9: 72/132/34 10: 80/150/32 11: 88/166/44 12: 100/186/36
//  13: 108/206/36 14: 116/226/8  15: 128/226/36 dropped  16: 136/210/44
//  17: 148/230/36 dropped  18: 156/214/44 dropped  19: 168/190/30 20: 172/212/28
//  21: 180/224/22 22: 192/222/36 dropped  23: 200/206/36 24: 208/226/44 dropped
//  25: 220/202/36 26: 228/222/42 dropped
// 6 dropped, 20 played, and the queue never runs dry before the end: no gap.
//
// Speed 8, 12 ticks per idle: lines come late. Queued on tick / starts / dry from, and the
// gap from the queue running dry to the line's first tick:
//   1: 0/1/19      2: 24/25/47 6    3: 60/61/79 14   4: 84/85/107 6   5: 120/121/136 14
//   6: 132, appended while line 5 plays: starts 136, dry 150, no gap   7: 156/157/176 7
//   8: 192/193/211 17   9: 216/217/234 6   10: 240/241/257 7   11: 264/265/287 8
//  12: 300/301/319 14  13: 324/325/343 6   14: 348/349/368 6   15: 384/385/403 17
//  16: 408/409/431 6   17: 444/445/463 14  18: 468/469/491 6   19: 504/505/520 14
//  20: 516, appended: starts 520, dry 534, no gap   21: 540/541/560 7   22: 576/577/595 17
//  23: 600/601/619 6   24: 624/625/647 6   25: 660/661/679 14  26: 684/685/737 6
// 23 gaps, 224 ticks in all; nothing dropped.
TEST(GamePass, TheDemoPlaysRightAtSpeedFourDropsAtOneAndGapsAtEight) {
    const std::string path = tempPath("demo.txt");
    const RunResult converted =
        runProgram({std::string(VELMORA_SOURCE_DIR) + "/examples/demo.mod", "-c", "1", "-c", "2", "-o", path});
    ASSERT_EQ(converted.status, 0);
    const std::string text = readTextOutput(path);
    const std::string demo = code(text.substr(text.find("#cycle")));

    const zzt::Summary normal = zzt::runPass(demo, 4, false).summary;
    EXPECT_EQ(normal.linesPlayed, 26u);
    EXPECT_EQ(normal.linesDropped, 0u);
    EXPECT_EQ(normal.gaps, 0u);
    // 513: the 512 ticks of music back to back from tick 1.
    EXPECT_EQ(normal.ticks, 513u);

    const zzt::Summary fast = zzt::runPass(demo, 1, false).summary;
    EXPECT_EQ(fast.linesPlayed, 20u);
    EXPECT_EQ(fast.linesDropped, 6u);
    EXPECT_EQ(fast.gaps, 0u);

    const zzt::Summary slow = zzt::runPass(demo, 8, false).summary;
    EXPECT_EQ(slow.linesPlayed, 26u);
    EXPECT_EQ(slow.linesDropped, 0u);
    EXPECT_EQ(slow.gaps, 23u);
    EXPECT_EQ(slow.gapTicks, 224u);
    EXPECT_EQ(slow.ticks, 737u);
}

// Passes of code that loops: #restart goes back to byte 0 in the same turn.
TEST(GamePass, PassesOfLoopingCodeFollowOneAnotherAtTheSeam) {
    struct Case {
        const char *name;
        const char *text;
        std::uint64_t passes;
        std::uint64_t ticks, played, gaps, gapTicks;
    };
    const Case cases[] = {
        // Eight notes of one tick, then one idle of 8 ticks (cycle 4, speed 4): the restart
        // turn on tick 8 appends the next pass while the last note sounds, so three passes are
        // 24 ticks of notes back to back from tick 1, dry on tick 25.
        {"exact", "#cycle 4\n#play cdefgab+c\n/i\n#restart\n", 3, 25, 3, 0, 0},
        // One pass only: the pass ends at #restart, the notes play out to tick 9.
        {"one pass", "#cycle 4\n#play cdefgab+c\n/i\n#restart\n", 1, 9, 1, 0, 0},
        // Five notes against an 8-tick wait: dry from tick 6 (then 14), the next pass queued
        // on tick 8 (then 16) sounds from tick 9 (then 17): two seams of 3 ticks of silence.
        // The last pass sounds on ticks 17 to 21, and its #restart ends the run on tick 24.
        {"short", "#cycle 4\n#play cdefg\n/i\n#restart\n", 3, 24, 3, 2, 6},
        // Nine notes against 8 ticks: the queue runs a tick further ahead each pass, never
        // dry, 27 ticks of notes.
        {"long", "#cycle 4\n#play cdefgab+cd\n/i\n#restart\n", 3, 28, 3, 0, 0},
    };
    for (const Case &c : cases) {
        const zzt::Summary summary = zzt::runPass(code(c.text), 4, false, c.passes).summary;
        EXPECT_EQ(summary.ticks, c.ticks) << c.name;
        EXPECT_EQ(summary.linesPlayed, c.played) << c.name;
        EXPECT_EQ(summary.linesDropped, 0u) << c.name;
        EXPECT_EQ(summary.gaps, c.gaps) << c.name;
        EXPECT_EQ(summary.gapTicks, c.gapTicks) << c.name;
        EXPECT_TRUE(summary.loops) << c.name;
        EXPECT_EQ(summary.passes, c.passes) << c.name;
    }
    // Code that does not loop plays one pass, whatever is asked.
    const zzt::Summary once = zzt::runPass(code("#play c\n"), 4, false, 5).summary;
    EXPECT_FALSE(once.loops);
    EXPECT_EQ(once.passes, 1u);
}

// #restart is a command like any other: with the code that follows it from byte 0 it counts
// towards the turn's 33. Each pass here is 3 commands, so the first turn (tick 0) ends right
// after its 11th #restart, the 33rd command, having queued 11 one-tick notes: ticks 1 to 11,
// dry from 12. The next turn comes 9 game ticks later, on tick 18, and runs the other 9
// passes, their notes on ticks 19 to 27: one gap, of ticks 12 to 18.
TEST(GamePass, RestartCountsTowardsTheCommandLimit) {
    const zzt::Summary summary = zzt::runPass(code("#cycle 9\n#play c\n#restart\n"), 4, false, 20).summary;
    EXPECT_EQ(summary.passes, 20u);
    EXPECT_EQ(summary.linesPlayed, 20u);
    EXPECT_EQ(summary.lastTurn, 18u);
    EXPECT_EQ(summary.gaps, 1u);
    EXPECT_EQ(summary.gapTicks, 7u);
    EXPECT_EQ(summary.ticks, 28u);
}

}  // namespace

namespace {

// What a pass records for the roll. "#play c / /i / #play d" at speed 4 from start value 0:
// the c on tick 1, the queue dry from tick 2, the d queued on tick 6 and sounding on 7 (see
// the gap case above). A line of 127 events and one more in the same turn: the second is
// dropped, and would have sounded after the 127 ticks of the first, on tick 128.
TEST(GamePass, ThePassRecordsEventsGapsAndWhereDroppedLinesWouldHavePlayed) {
    const zzt::Pass gap = zzt::runPass(code("#play c\n/i\n#play d\n"), 4, true);
    ASSERT_EQ(gap.played.size(), 2u);
    EXPECT_EQ(gap.played[0].tick, 1u);
    EXPECT_EQ(gap.played[0].code, 0x30);  // octave 3, tone 0
    EXPECT_EQ(gap.played[1].tick, 7u);
    EXPECT_EQ(gap.played[1].code, 0x32);
    ASSERT_EQ(gap.gaps.size(), 1u);
    EXPECT_EQ(gap.gaps[0].from, 2u);
    EXPECT_EQ(gap.gaps[0].to, 7u);
    EXPECT_TRUE(gap.dropped.empty());

    // q (8 ticks) and a drum 9 after the 127 c: a dropped line's events follow one another.
    const zzt::Pass drop = zzt::runPass(code("#play " + std::string(127, 'c') + "\n#play qe9\n"), 4, true);
    EXPECT_EQ(drop.summary.linesDropped, 1u);
    EXPECT_EQ(drop.played.size(), 127u);
    ASSERT_EQ(drop.dropped.size(), 2u);
    EXPECT_EQ(drop.dropped[0].tick, 128u);
    EXPECT_EQ(drop.dropped[0].ticks, 8u);
    EXPECT_EQ(drop.dropped[0].code, 0x34);
    EXPECT_EQ(drop.dropped[1].tick, 136u);
    EXPECT_EQ(drop.dropped[1].code, 0xF9);

    // 127 c and a d are 128 events: the line's 255 bytes end with the d's code alone, and a
    // 255-byte line never joins a playing queue. Dropped behind the c of tick 1, it would have
    // played its 127 c on ticks 2 to 128; the lone code is no event, so no d.
    const zzt::Pass lone = zzt::runPass(code("#play c\n#play " + std::string(127, 'c') + "d\n"), 4, true);
    EXPECT_EQ(lone.summary.linesDropped, 1u);
    ASSERT_EQ(lone.dropped.size(), 127u);
    EXPECT_EQ(lone.dropped.front().tick, 2u);
    EXPECT_EQ(lone.dropped.back().tick, 128u);
    EXPECT_EQ(lone.dropped.back().code, 0x30);
}

// The start value is CurrentTick before the first game tick. With cycle 8, which does not
// divide 420, the turns depend on it across the wrap. At speed 1 game tick g is tick g.
//   From 0: CurrentTick g + 1. Turn 1 (#cycle 8 and idle 1) on 1, g = 0; turns 2 to 53 on
//   9 ... 417; turn 54, the #play, on 1 after the wrap, g = 420: sounding on tick 421.
//   From 99: CurrentTick 100 on g = 0, which is 1 mod 3: turn 1 there. Turns 2 to 41 on
//   105 ... 417 (g = 317), 420 on g = 320, then 1 on g = 321: turn 42. Turn 54 is 12 turns
//   of 8 later, on 97, g = 417: sounding on tick 418.
TEST(GamePass, TheStartValueSetsCurrentTicksFirstValue) {
    std::string text = "#cycle 8\n";
    for (int i = 0; i < 53; ++i) text += "/i";
    text += "\n#play c\n";
    const zzt::Pass fromZero = zzt::runPass(code(text), 1, true, 1, {0, 0});
    ASSERT_FALSE(fromZero.changes.empty());
    EXPECT_EQ(fromZero.changes.front().tick, 421u);
    const zzt::Pass late = zzt::runPass(code(text), 1, true, 1, {99, 0});
    ASSERT_FALSE(late.changes.empty());
    EXPECT_EQ(late.changes.front().tick, 418u);
}

}  // namespace
