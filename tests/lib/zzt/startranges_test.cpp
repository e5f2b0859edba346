// The ranges over ZZT's random starts, checked against playing every start there is.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support.hpp"
#include "lib/zzt/gameclock.hpp"
#include "lib/zzt/gamepass.hpp"
#include "lib/zzt/ooptext.hpp"
#include "lib/zzt/startranges.hpp"

namespace {

std::string code(const std::string &text) { return zzt::storedCode(zzt::splitLines(text)); }

// What the speaker does from its first change on, the ticks counted from there: two passes
// that give the same sound the same, whenever their first note comes.
std::vector<std::pair<std::uint64_t, int>> sound(const zzt::Pass &pass) {
    std::vector<std::pair<std::uint64_t, int>> heard;
    for (const zzt::SpeakerChange &change : pass.changes) {
        const zzt::SpeakerSetting &s = change.setting;
        heard.emplace_back(change.tick - pass.changes.front().tick,
                           s.kind == zzt::SpeakerSetting::Tone ? int(s.divisor) : s.kind == zzt::SpeakerSetting::Drum ? -1 - s.drum : 0);
    }
    return heard;
}

// The figures of every pass given, gathered as startRanges gathers them.
struct BruteForce {
    zzt::Ranges ranges;
    std::set<std::vector<std::pair<std::uint64_t, int>>> sounds;
    std::uint64_t longest = 0;

    void take(const zzt::Pass &pass) {
        const zzt::Summary &s = pass.summary;
        ranges.ticks.take(s.ticks);
        ranges.played.take(s.linesPlayed);
        ranges.dropped.take(s.linesDropped);
        ranges.gaps.take(s.gaps);
        ranges.gapTicks.take(s.gapTicks);
        ranges.loops = s.loops;
        sounds.insert(sound(pass));
        longest = std::max(longest, s.ticks);
    }
};

// count #play lines of `events` one-tick notes each, every `idles` turns.
std::string lines(int count, int events, int idles) {
    std::string text;
    for (int line = 0; line < count; ++line) {
        text += "#play ";
        for (int event = 0; event < events; ++event) text += char('c' + (line + event) % 5);
        text += "\n";
        for (int idle = 0; idle < idles; ++idle) text += "/i";
        text += "\n";
    }
    return text;
}

void expectSameRanges(const zzt::Ranges &fast, const BruteForce &brute, const std::string &name) {
    EXPECT_EQ(fast.ticks, brute.ranges.ticks) << name;
    EXPECT_EQ(fast.played, brute.ranges.played) << name;
    EXPECT_EQ(fast.dropped, brute.ranges.dropped) << name;
    EXPECT_EQ(fast.gaps, brute.ranges.gaps) << name;
    EXPECT_EQ(fast.gapTicks, brute.ranges.gapTicks) << name;
    EXPECT_EQ(fast.loops, brute.ranges.loops) << name;
    EXPECT_EQ(fast.soundsTheSame, brute.sounds.size() == 1) << name;
}

// Start values enter through CurrentTick mod cycle only: with every cycle dividing D and D
// dividing 420, start values that agree mod D play alike. ZZT's default cycle 3 always
// counts, as the first turn runs with it.
TEST(StartRanges, StartValuesOfOneClassPlayAlike) {
    struct Case {
        const char *text;
        int classes;
    };
    const Case cases[] = {
        {"#play c\n/i\n#play d\n", 3},                    // cycle 3 alone
        {"#play c\n#cycle 4\n/i\n#play d\n", 12},          // lcm(3, 4)
        {"#cycle 7\n#play c\n/i\n#play dd\n", 21},        // lcm(3, 7) = 21 divides 420
        {"#cycle 2\n#play c\n/i\n#cycle 5\n/i/i\n#play q.e\n/i\n#cycle 4\n#play x\n", 60},  // lcm(3, 2, 5, 4)
        {"#cycle 8\n#play c\n/i\n#play d\n", 100},        // 24 does not divide 420: each start
        {"#cycle 140\n#play c\n/i\n#play d\n", 100},      // 420, but 100 start values fit in it
        {"#cycle 500\n#play c\n", 100},                   // past 420
        {"#cycle 0\n#cycle\n#play c\n", 3},               // ignored, as in ZZT
    };
    for (const Case &c : cases) EXPECT_EQ(zzt::startClasses(code(c.text)), c.classes) << c.text;
}

// Every speed but 3 gives the same game ticks at every phase of the DOS clock, so there the
// 100 start values are every start there is: the ranges must be those of 100 passes.
TEST(StartRanges, AtFixedSpeedsTheRangesAreThoseOfAllHundredStartValues) {
    const std::vector<std::string> texts = {
        "#play c\n/i\n#play d\n",
        "#play c\n#cycle 4\n/i\n#play d\n",
        "#cycle 8\n/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i\n"
        "#play c\n/i\n#play e\n",  // turns across the wrap of CurrentTick at 420
        // A c, then lines of 16 events on every turn of cycle 2: where the turns fall against
        // the c depends on the start value, and so which lines the full queue drops.
        "#play c\n#cycle 2\n" + lines(12, 16, 1),
    };
    for (const std::string &text : texts) {
        for (int speed : {1, 4, 6}) {
            BruteForce brute;
            for (std::uint16_t start = 0; start < zzt::START_VALUES; ++start) {
                brute.take(zzt::runPass(code(text), speed, true, 1, {start, 0}));
            }
            expectSameRanges(zzt::startRanges(code(text), speed), brute, text + " at speed " + std::to_string(speed));
        }
    }
    // Three passes of code that loops: the turns of every pass count, the seams included.
    const std::string looping = "#play c\n#cycle 2\n" + lines(4, 16, 1) + "#restart\n";
    for (int speed : {1, 3}) {
        BruteForce brute;
        for (std::uint16_t start = 0; start < zzt::START_VALUES; ++start) {
            brute.take(zzt::runPass(code(looping), speed, true, 3, {start, 0}));
        }
        const zzt::Ranges fast = zzt::startRanges(code(looping), speed, 3);
        EXPECT_EQ(fast.passes, 3u);
        if (speed == 1) expectSameRanges(fast, brute, "three passes");
        // At speed 3 the phases add starts of their own: the start values' figures lie within.
        EXPECT_LE(fast.ticks.low, brute.ranges.ticks.low);
        EXPECT_GE(fast.ticks.high, brute.ranges.ticks.high);
    }
}

// At speed 3 every phase of the DOS clock is a start of its own. Phases whose clock takes the
// same steps over the longest pass play every pass alike, so one of each kind is played, for
// start values 0 to 11, which stand for all 100 here (their cycles divide 12, as the test
// above shows the classes to hold): every start there is, found without the reasoning of the
// fast path. The clock's steps are worked out here on their own: a tick is 3276800 / 596591
// hundredths, 5 and a remainder of 293845 / 596591, which carries into a sixth now and then.
TEST(StartRanges, AtSpeedThreeTheRangesAreThoseOfEveryPhaseAndStartValue) {
    const std::vector<std::string> texts = {
        "#play c\n/i\n#play d\n",
        "#play c\n#cycle 4\n/i\n#play d\n",
        // Lines of 26 one-tick events every 3 turns of cycle 1 (about 6 ticks): the queue
        // fills, and whether a line is dropped depends on the very tick of its turn.
        "#cycle 1\n" + lines(6, 26, 3),
    };
    for (const std::string &text : texts) {
        // The steps of the clock over 2 x the pass at phase 0 and more: enough for every pass.
        const std::uint64_t span = 2 * zzt::runPass(code(text), 3, false).summary.ticks + 16;
        std::set<std::vector<bool>> kinds;
        BruteForce brute;
        for (std::uint32_t phase = 0; phase < 596591; ++phase) {
            std::vector<bool> steps;  // a sixth hundredth on the tick
            std::uint32_t remainder = phase;
            for (std::uint64_t tick = 1; tick <= span; ++tick) {
                remainder += 293845;
                steps.push_back(remainder >= 596591);
                if (remainder >= 596591) remainder -= 596591;
            }
            if (!kinds.insert(steps).second) continue;
            for (std::uint16_t start = 0; start < 12; ++start) {
                brute.take(zzt::runPass(code(text), 3, true, 1, {start, phase}));
            }
        }
        ASSERT_LT(brute.longest, span) << text;
        expectSameRanges(zzt::startRanges(code(text), 3), brute, text);
        // Each of these sounds otherwise at some start.
        EXPECT_GT(brute.sounds.size(), 1u) << text;
    }
}

// The gaps at speed 3, worked out from the DOS clock alone. Its hundredths go up by 5 or 6 a
// tick (5.4925 on average), never 6 twice nor 5 three times in a row: a 6 on 0.4925 of the
// ticks, every other tick but with two 5s in a row once in about 67 ticks (0.03 of the
// spaces between 6s are 3 ticks). The phase can put any stretch of the steps at tick 0. A
// game tick waits 6 hundredths: 1 tick when the step after it is a 6, else 2; so a game tick
// of 1 follows the 5, 5, or comes first, when the very first step is a 6. Three game ticks
// (a turn of cycle 3) are 6 ticks, 5 with one short game tick, and 4 only as 1, 2, 1 from
// tick 0 on the steps 6, 5, 5, 6: never 3 (6, 6). The first turn comes on game tick 0, 1 or
// 2, by the start value: on tick 0 to 4.
//
// "#play c, /i, #play d": the c sounds on the tick after turn 1 (t), dry from t + 2; the d is
// queued 3 game ticks later and sounds the tick after that: a gap of 4 to 6 ticks less 1,
// 3 to 5. The pass ends when the d is done, 2 ticks after its turn: from 0 + 4 + 2 = 6 to
// 4 + 6 + 2 = 12. With a third line 3 game ticks later, the two gaps have at most two short
// game ticks between them (both in the first turn's 6, 5, 5, 6, or the first and the one
// after a 5, 5 within the next few ticks), never three: together 4 + 6 - 2 = 8 to 5 + 5 = 10
// ticks, and the pass 0 + 10 + 2 = 12 to 4 + 12 + 2 = 18 ticks. Without the e the pass ends
// where the e was queued, on the turn that finds the end of the code, the d long done: 10 to
// 12 ticks after the c, and the pass 0 + 10 = 10 to 4 + 12 = 16 ticks.
//
// Twelve idles put the d 36 game ticks after the c, which is 72 ticks less one for each short
// game tick among them; the gap is 1 less. Beyond the first game tick a short one falls on the
// second of two 5s in a row, and those come 67 or 69 ticks apart: after a 6 the clock's
// remainder falls by 8901 / 596591 with each 5 and 6 until it is below that, and then 5, 5, 6
// lifts it by 284944 / 596591, 32.01 times as much. So any 72 ticks hold a short game tick; two
// can fall within 70 (67 apart, or the first game tick and one more), three cannot (after a
// short first game tick the first two 5s end on tick 3 at the soonest, the next on tick 70).
// Gaps of 69 to 70 ticks, and the pass 0 + 70 + 2 = 72 to 4 + 71 + 2 = 77 ticks. The idle
// turns between find the queue dry: a phase that queues the c a tick later than the phase
// below it can leave every later turn where it was, and the gap a tick shorter.
TEST(StartRanges, GapsAtSpeedThreeFollowTheClock) {
    struct Case {
        const char *text;
        zzt::Range gaps, gapTicks, ticks;
    };
    const Case cases[] = {
        {"#play c\n/i\n#play d\n", {1, 1}, {3, 5}, {6, 12}},
        {"#play c\n/i\n#play d\n/i\n#play e\n", {2, 2}, {8, 10}, {12, 18}},
        {"#play c\n/i\n#play d\n/i\n", {1, 1}, {3, 5}, {10, 16}},
        {"#play c\n/i/i/i/i/i/i/i/i/i/i/i/i\n#play d\n", {1, 1}, {69, 70}, {72, 77}},
    };
    for (const Case &c : cases) {
        const zzt::Ranges ranges = zzt::startRanges(code(c.text), 3);
        EXPECT_EQ(ranges.gaps, c.gaps) << c.text;
        EXPECT_EQ(ranges.gapTicks, c.gapTicks) << c.text;
        EXPECT_EQ(ranges.ticks, c.ticks) << c.text;
        EXPECT_FALSE(ranges.soundsTheSame) << c.text;
    }
}

// The demo module's code at speed 1: ZZT 3.2 itself dropped six lines of it there, but not
// always the same six; at speed 4 nothing is dropped and nothing is silent, whatever the
// start, so every start sounds the same.
TEST(StartRanges, TheDemoDropsSixLinesAtSpeedOneButNotTheSameSix) {
    const std::string path = tempPath("demo.txt");
    ASSERT_EQ(runProgram({std::string(VELMORA_SOURCE_DIR) + "/examples/demo.mod", "-c", "1", "-c", "2", "-o", path}).status, 0);
    const std::string text = readTextOutput(path);
    const std::string demo = code(text.substr(text.find("#cycle")));
    const zzt::Ranges fast = zzt::startRanges(demo, 1);
    EXPECT_EQ(fast.dropped, (zzt::Range{6, 6}));
    EXPECT_FALSE(fast.soundsTheSame);
    const zzt::Ranges normal = zzt::startRanges(demo, 4);
    EXPECT_EQ(normal.dropped, (zzt::Range{0, 0}));
    EXPECT_EQ(normal.gaps, (zzt::Range{0, 0}));
    EXPECT_TRUE(normal.soundsTheSame);
}

}  // namespace
