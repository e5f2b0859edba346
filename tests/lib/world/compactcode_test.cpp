// --compact: small codes reasoned out, the refusals, and velmora's own code from the demo and
// the generated modules, played by velmora-preview before and after.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "compositions.hpp"
#include "support.hpp"
#include "lib/world/compactcode.hpp"

namespace {

TEST(CompactCode, ShortCodeBecomesFullLinesInFewTurns) {
    // #cycle, 36 spaces and the value: a line of 43 characters, one more than the editor shows.
    const std::string longCycle = "#cycle" + std::string(36, ' ') + "4\r";
    const struct {
        const char *name;
        std::string code;
        std::string compacted;
    } cases[] = {
        // Sixteen quarter notes, 32 bytes of events, fit the queue at once: one turn queues
        // them all, so no idle and no #cycle is needed. The second line's c is back in octave
        // 3 after the first line's +c: "-c"; q is still in effect.
        {"one turn", "#cycle 4\r#play qcdefgab+c\r/i/i/i/i/i/i/i/i\r#play qcdefgab+c\r",
         "#play qcdefgab+c-cdefgab+c\r"},
        // The name line stays first; an #end at the end goes, the object halts all the same.
        {"named", "@tune\r#cycle 4\r#play qc\r/i\r#play qd\r#end\r", "@tune\r#play qcd\r"},
        // Lengths are spelled from the duration in effect: i. is 6 ticks, one more "." makes
        // the 9 of i.. for the d, and q3 (8 div 3 = 2 ticks) is s, one character.
        {"durations", "#play i.c\r#play i..d\r#play q3e\r", "#play i.c.dse\r"},
        // Nothing shorter plays the same: kept as it is.
        {"kept", "#play c\r", "#play c\r"},
        // A #cycle line too long for the editor: the two quarter notes fit the queue at once,
        // one turn, and no #cycle is needed.
        {"a long #cycle line, new turns", longCycle + "#play qc\r/i\r#play qd\r", "#play qcd\r"},
        // The c lasts 1 tick and the d comes 16 ticks later: a gap at speed 4, so the code keeps
        // its own turns, and its lines are spelled anew where they stand, the #cycle line too.
        {"a long #cycle line, own turns", longCycle + "#play c\r/i/i\r#play d\r", "#cycle 4\r#play c\r/i/i\r#play d\r"},
    };
    for (const auto &c : cases) {
        const world::CompactedCode compacted = world::compactCode(c.code, false);
        ASSERT_TRUE(compacted.made) << c.name << ": " << compacted.refusal;
        EXPECT_EQ(compacted.code, c.compacted) << c.name;
        // ZZT's editor shows 42 characters of a line.
        for (std::size_t start = 0; start < compacted.code.size();) {
            const std::size_t end = compacted.code.find('\r', start);
            EXPECT_LE(end - start, 42u) << c.name << ": " << compacted.code.substr(start, end - start);
            start = end + 1;
        }
    }
}

// count one-tick notes, c and d in turn from a c, as a #play line spells them with the t that
// each line starts with.
std::string alternating(int count) {
    std::string notes;
    for (int k = 0; k < count; ++k) notes += k % 2 == 0 ? 'c' : 'd';
    return notes;
}

// velmora's kind of code for count one-tick notes: #cycle 4, then #play lines of 16 of them,
// each but the last followed by the two idle moves (8 ticks each at speed 4) that last its 16
// ticks, so that the lines play back to back from tick 1. 16 is even: every line starts with c.
std::string pacedNotes(int count) {
    std::string code = "#cycle 4\r";
    for (int k = 0; k < count; k += 16) {
        if (k > 0) code += "/i/i\r";
        code += "#play " + alternating(std::min(16, count - k)) + "\r";
    }
    return code;
}

// The sizes the rewrite reaches follow from its rules. "#play " and 36 notes fill a line of 42
// characters (43 bytes with its CR). The queue takes a line while the bytes left unplayed and
// the line's, 2 a note, come to at most 254. A turn after the first can come up to C - 1 game
// ticks (2C - 2 timer ticks) early, and still has to find room in the queue then. The first turn
// is on tick 0 and a line queued there sounds from tick 1, so by tick t, t notes have started.
TEST(CompactCode, TheSizesFollowFromTheQueueInBytesAndTheEarlyTurn) {
    const std::string full = "#play " + alternating(36) + "\r";
    const struct {
        int notes;
        std::string compacted;
        std::size_t size;
    } cases[] = {
        // 36 + 36 + 36 + 19: 254 bytes, which the queue takes at once. One turn, no #cycle:
        // 3 x 43 + 6 + 19 + 1 = 155 bytes.
        {127, full + full + full + "#play " + alternating(19) + "\r", 155},
        // 36 + 36 + 36 + 20: 256 bytes, too many for one turn. The first queues 108 notes (216
        // bytes), which sound to tick 108; the next turn comes on the last multiple of 2C up to
        // then. With one idle it comes on tick 2C, or as early as tick 2, when 2 notes have
        // started: 106 + 20 notes are 252 bytes, they fit. One idle needs 2C <= 108 < 4C, a cycle
        // of two digits, 28 the first: 10 + 3 x 43 + 3 + 27 = 169 bytes. (With one digit and
        // one idle the second turn comes by tick 14, so the first may queue notes only to tick
        // 28: one line, under the margin of 128 bytes, and from tick 2 on the second turn finds
        // 34 + 36 notes, 140 bytes, too many for that margin. At 20 and 21 one idle needs a
        // first turn of 72 notes, under the margins of 192 and 160 bytes, and then 70 + 36
        // notes, 212 bytes.)
        {128, "#cycle 28\r" + full + full + full + "/i\r#play " + alternating(20) + "\r", 169},
        // 36 + 36 + 36 + 32. Two turns with one idle cannot hold them: the second, on tick 2 at
        // the earliest, would find 2 of the 140 notes started, and 138 are 276 bytes. So two
        // idles at least, with a cycle of two digits: the first turn queues 108 notes, and with
        // 108 div 2C = 2, C = 20 (the first of 20 and 21), the second turn comes on tick 80, as
        // early as tick 42, when 42 notes have started: 66 + 32 notes are 196 bytes, they fit.
        // 10 + 3 x 43 + 5 + 39 = 183 bytes. (Cycles of one digit take three idles or more, 9 + 7
        // bytes against 10 + 5: after a first turn of 72 notes or more the next comes too late
        // for two, and after one of 36, under the margin of 128 bytes, the queue is too full for
        // the next line. Under the margins that leave the first turn 72 notes, 10 to 15 leave the
        // last line to a third idle.) At speeds 6 to 8 (3 timer ticks a game tick) the second
        // turn comes on tick 120, after the queue ran dry on 108: one gap, where the code as
        // given has one between every two of its lines.
        {140, "#cycle 20\r" + full + full + full + "/i/i\r#play " + alternating(32) + "\r", 183},
    };
    for (const auto &c : cases) {
        const world::CompactedCode compacted = world::compactCode(pacedNotes(c.notes), false);
        ASSERT_TRUE(compacted.made) << c.notes << ": " << compacted.refusal;
        EXPECT_EQ(compacted.code, c.compacted) << c.notes;
        EXPECT_EQ(compacted.code.size(), c.size) << c.notes;
    }
}

TEST(CompactCode, CodeItCannotKeepIsRefused) {
    const struct {
        const char *code;
        const char *refusal;
    } cases[] = {
        {"#play c\r:touch\r#play d\r",
         "--compact cannot keep line 2, a label: other objects can send the object there, and the rewrite moves "
         "every line."},
        {"'the tune\r#play c\r",
         "--compact cannot keep line 1, a comment: #restore in another object turns it into a label, and the "
         "rewrite moves every line."},
        {"#play c\r/i\r#restart\r",
         "--compact cannot rewrite code that loops (#restart): give --loop instead, which loops the compacted code."},
        {"#play c\r#give gems 1\r",
         "--compact needs code that velmora-preview can play, and line 2 is a command the preview does not run (it "
         "runs #cycle, #play, #end and #restart)."},
    };
    for (const auto &c : cases) {
        const world::CompactedCode compacted = world::compactCode(c.code, false);
        EXPECT_FALSE(compacted.made) << c.code;
        EXPECT_EQ(compacted.refusal, c.refusal) << c.code;
    }
}

// What velmora-preview plays at each speed from start value 0, as the WAV holds it: the
// dropped lines and the gaps of its line "At start value 0: T (N ticks), P played, D dropped,
// G gaps (T).".
struct Outcome {
    int dropped, gaps;
};

std::vector<Outcome> outcomesAtStartZero(const std::string &code) {
    std::vector<Outcome> rows;
    for (int speed = 1; speed <= 8; ++speed) {
        const std::string out =
            runCommand(VELMORA_PREVIEW_PROGRAM, {code, "--speed", std::to_string(speed), "--start", "0"}).out;
        const std::size_t line = out.find("At start value 0: ");
        if (line == std::string::npos) return {};
        std::istringstream words(out.substr(out.find(" played, ", line) + 9));
        Outcome outcome{};
        std::string word;
        words >> outcome.dropped >> word >> outcome.gaps;
        rows.push_back(outcome);
    }
    return rows;
}

// velmora's code of the demo and of the generated module of ordinary size, one and two
// channels, at normal speed and --slow: the compacted code is smaller, its lines fit ZZT's
// editor, its WAV at speed 4 is the original's byte for byte, at speed 4 it drops nothing and
// leaves no gap whatever ZZT's start (as velmora's code does), and at every speed, from start
// value 0 as the WAV plays it, it drops no more lines and leaves no more gaps. (Over every start
// ZZT can give it, the compacted code can drop a line or two more at speeds 1 to 3.) With one
// channel most of the code is idle moves, which the rewrite all but removes: a third fewer
// bytes at least.
TEST(CompactCode, VelmorasCodeKeepsItsWavInFewerBytes) {
    const struct {
        const char *name;
        ModDescription module;
        std::vector<std::string> options;
        bool oneChannel;
        bool wav;  // the longest are compared by their tables only
    } cases[] = {
        {"demo-1", demoModule(), {"-c", "1"}, true, true},
        {"demo-2", demoModule(), {"-c", "1", "-c", "2"}, false, true},
        {"demo-1-slow", demoModule(), {"-c", "1", "--slow"}, true, true},
        {"demo-2-slow", demoModule(), {"-c", "1", "-c", "2", "--slow"}, false, true},
        {"typical-1", typicalModule(), {"-c", "1"}, true, true},
        {"typical-2", typicalModule(), {"-c", "1", "-c", "2"}, false, true},
        {"typical-1-slow", typicalModule(), {"-c", "1", "--slow"}, true, false},
        {"typical-2-slow", typicalModule(), {"-c", "1", "-c", "2", "--slow"}, false, false},
    };
    for (const auto &c : cases) {
        const std::string name = c.name;
        std::vector<std::string> convert = {writeModule(name + ".mod", c.module)};
        convert.insert(convert.end(), c.options.begin(), c.options.end());
        const std::string given = tempPath(name + ".txt");
        convert.insert(convert.end(), {"-o", given});
        ASSERT_EQ(runProgram(convert).status, 0) << name;
        const std::string compact = tempPath(name + "-compact.txt");
        const RunResult world = runCommand(VELMORA_WORLD_PROGRAM, {given, "--compact", "-o", compact});
        ASSERT_EQ(world.status, 0) << name << ": " << world.out;

        const std::string before = readTextOutput(given);
        const std::string after = readTextOutput(compact);
        EXPECT_LT(after.size(), before.size()) << name;
        if (c.oneChannel) {
            EXPECT_LE(3 * after.size(), 2 * before.size()) << name << ": " << before.size() << " -> " << after.size();
        }
        std::istringstream lines(after);
        for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 42u) << name << ": " << line;

        if (c.wav) {
            ASSERT_EQ(runCommand(VELMORA_PREVIEW_PROGRAM, {given, "-o", tempPath(name + ".wav")}).status, 0);
            ASSERT_EQ(runCommand(VELMORA_PREVIEW_PROGRAM, {compact, "-o", tempPath(name + "-compact.wav")}).status, 0);
            EXPECT_TRUE(readFile(tempPath(name + ".wav")) == readFile(tempPath(name + "-compact.wav")))
                << name << ": the WAV files differ";
        }
        const std::vector<Outcome> was = outcomesAtStartZero(given);
        const std::vector<Outcome> is = outcomesAtStartZero(compact);
        ASSERT_EQ(was.size(), 8u) << name;
        ASSERT_EQ(is.size(), 8u) << name;
        for (std::size_t speed = 0; speed < 8; ++speed) {
            EXPECT_LE(is[speed].dropped, was[speed].dropped) << name << " at speed " << speed + 1;
            EXPECT_LE(is[speed].gaps, was[speed].gaps) << name << " at speed " << speed + 1;
        }
        // The summary's own figures are over every start.
        const std::string atFour = runCommand(VELMORA_PREVIEW_PROGRAM, {compact}).out;
        EXPECT_NE(atFour.find(" played, 0 dropped\nSilent gaps: 0 (0:00.00, 0 ticks)\nEvery start sounds the same"),
                  std::string::npos)
            << name << ":\n" << atFour;
    }
}

// The report, and the refusal of a board too large that says --compact makes it fit: 1700
// quarter notes of one #play line and one idle each, 12 bytes a pair, 20,400 bytes of code in
// all, which --compact puts into a few dozen full lines.
TEST(CompactCode, TheProgramSaysWhatItSavedAndSuggestsItWhereItFits) {
    std::string text = "#cycle 4\n";
    for (int k = 0; k < 1700; ++k) text += "#play qc\n/i\n";
    const std::string code = tempPath("many.txt");
    writeBytes("many.txt", std::vector<std::uint8_t>(text.begin(), text.end()));
    const std::string output = tempPath("many.zzt");
    const RunResult refused = runCommand(VELMORA_WORLD_PROGRAM, {code, "-o", output});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.out.find("Nothing was written: make the code shorter, for instance by converting with velmora "
                               "--fast or one channel only. With --compact the code takes "),
              std::string::npos)
        << refused.out;
    EXPECT_NE(refused.out.find(" bytes fewer and the board "), std::string::npos) << refused.out;
    EXPECT_FALSE(fileExists(output));
    // With --loop too, the advice weighs the code compacted for the loop, and looped.
    const RunResult loopRefused = runCommand(VELMORA_WORLD_PROGRAM, {code, "--loop", "-o", output});
    EXPECT_EQ(loopRefused.status, 1);
    EXPECT_NE(loopRefused.out.find("one channel only. With --compact the code takes "), std::string::npos)
        << loopRefused.out;
    EXPECT_FALSE(fileExists(output));

    const RunResult compacted = runCommand(VELMORA_WORLD_PROGRAM, {code, "--compact", "-o", output});
    EXPECT_EQ(compacted.status, 0) << compacted.out;
    // 9 + 1700 * 12 bytes as stored.
    EXPECT_NE(compacted.out.find("\nCompact: the code takes "), std::string::npos) << compacted.out;
    EXPECT_NE(compacted.out.find(" bytes instead of 20409, "), std::string::npos) << compacted.out;
    EXPECT_TRUE(fileExists(output));
}

}  // namespace
