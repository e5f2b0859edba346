#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/zzt/objectrun.hpp"
#include "lib/zzt/ooptext.hpp"
#include "lib/zzt/soundqueue.hpp"

using namespace std::string_literals;

namespace {

using State = zzt::MusicObject::State;

std::string code(const std::string &text) { return zzt::storedCode(zzt::splitLines(text)); }

// Lines queued (started or appended) on each turn until the object stops.
std::vector<int> linesPerTurn(const std::string &text, State &stoppedAs) {
    zzt::MusicObject object(code(text));
    zzt::SoundQueue queue;
    std::vector<int> turns;
    while (object.state() == State::Running) {
        const zzt::MusicObject::Turn turn = object.runTurn(queue);
        turns.push_back(turn.started + turn.appended);
    }
    stoppedAs = object.state();
    return turns;
}

TEST(MusicObject, TurnsEndAtIdlesAndAfterThe33rdCommand) {
    struct Case {
        const char *name;
        std::string text;
        std::vector<int> lines;  // lines queued on each turn
        State stop;
    };
    // #play lines, each followed by lines that are not commands.
    auto plays = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += "#play x\n:label\n'comment\n\n";
        return text;
    };
    auto thenPlays = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += "#then play x\n";
        return text;
    };
    const Case cases[] = {
        // #play and #cycle do not end the turn; the code running out halts the object.
        {"one turn", "@music\n#cycle 4\n#play c\n#play d\n", {2}, State::Halted},
        // Several idles on one line are one turn each; the CR after the last one is consumed
        // with it, so the next turn starts on the following line.
        {"idles", "#play c\n/i/i?i\n#play d\n#end\n#play e\n", {1, 0, 0, 1}, State::Halted},
        {"upper case idle", "/I\n#play c\n", {0, 1}, State::Halted},
        // A command right after an idle runs on the next turn, as if it began a line.
        {"command after an idle", "/i#play c\n/i#play d\n", {0, 1, 1}, State::Halted},
        // Labels, comments and blank lines do not count; the 34th command waits a turn.
        {"command limit", plays(34), {33, 1}, State::Halted},
        // #cycle counts as a command too.
        {"cycle counts", "#cycle 2\n" + plays(33), {32, 1}, State::Halted},
        {"restart", "#play c\n/i\n#play d\n#restart\n#play e\n", {1, 1}, State::Restarted},
        {"end at once", "#end\n#play c\n", {0}, State::Halted},
        {"empty code", "", {0}, State::Halted},
        // Other spellings of #play. THEN is skipped, not counted: 34 "#then play" lines are
        // 33 commands in the first turn and one in the next.
        {"spaces after the #", "# play c\n#   play d\n", {2}, State::Halted},
        {"then", thenPlays(34), {33, 1}, State::Halted},
        // A NUL ends the line of a comment: what follows runs. Where a statement begins it
        // halts the object, as the end of the code does: after an idle, on the next turn.
        {"NUL after a comment", "'note\0#play c\n#play d\n"s, {2}, State::Halted},
        {"NUL after #play", "#play c\0'x\n#play d\n"s, {2}, State::Halted},
        {"NUL at a line's start", "#play c\n\0#play d\n"s, {1}, State::Halted},
        {"NUL after an idle", "#play c\n/i\0#play d\n"s, {1, 0}, State::Halted},
    };
    for (const Case &c : cases) {
        State stop = State::Running;
        EXPECT_EQ(linesPerTurn(c.text, stop), c.lines) << c.name;
        EXPECT_EQ(stop, c.stop) << c.name;
    }
}

TEST(MusicObject, CycleSetsTheTurnsOfStatOne) {
    struct Case {
        const char *text;
        int cycle;
    };
    const Case cases[] = {
        {"", 3},  // ZZT's default for a new object
        {"#cycle 4", 4},
        {"#cycle   12", 12},  // spaces before the value
        {"#cycle", 3},        // a missing value is ignored
        {"#cycle 0", 3},      // so is 0
        {"#cycle x", 3},
        {"#cycle 32767", 32767},
        {"#cycle 99999", 3},  // more than ZZT's 16-bit cycle holds: no value
        {"#CYCLE 5\n#cycle 0", 5},
    };
    for (const Case &c : cases) {
        zzt::MusicObject object(code(c.text));
        zzt::SoundQueue queue;
        object.runTurn(queue);
        EXPECT_EQ(object.cycle(), c.cycle) << '"' << c.text << '"';
    }

    // Stat 1 with cycle N runs when CurrentTick mod N = 1 mod N.
    zzt::MusicObject every(code("#cycle 1"));
    zzt::MusicObject fourth(code("#cycle 4"));
    zzt::MusicObject third(code(""));
    zzt::SoundQueue queue;
    every.runTurn(queue);
    fourth.runTurn(queue);
    std::vector<int> dueEvery, dueFourth, dueThird;
    for (std::uint16_t tick = 1; tick <= 12; ++tick) {
        if (every.dueOn(tick)) dueEvery.push_back(tick);
        if (fourth.dueOn(tick)) dueFourth.push_back(tick);
        if (third.dueOn(tick)) dueThird.push_back(tick);
    }
    EXPECT_EQ(dueEvery, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(dueFourth, (std::vector<int>{1, 5, 9}));
    EXPECT_EQ(dueThird, (std::vector<int>{1, 4, 7, 10}));
}

TEST(MusicObject, APlayLineIsReadUpTo255CharactersAfterTheWord) {
    // The separating space counts: it and the 254 rests after it are read, the c is cut off.
    const zzt::Statement read = zzt::readStatement(code("#play " + std::string(254, 'x') + "c"), 0);
    EXPECT_EQ(read.kind, zzt::Statement::Play);
    EXPECT_EQ(read.textStart, 5u);
    EXPECT_EQ(read.textLength, 255u);
}

TEST(MusicObject, OnlyMusicIsAccepted) {
    struct Case {
        std::string text;
        int line;          // 0: accepted
        std::string shown;  // the refused line
        const char *why;
        bool afterNul = false;  // the refused part comes after a NUL on the line
    };
    const char *command = "a command the preview does not run (it runs #cycle, #play, #end and #restart)";
    const char *guarded = "a command that runs only when a condition holds (#if) or a move is blocked (#try), "
                          "which the preview cannot know";
    const char *move = "a move other than /i and ?i";
    const char *text = "a text line, which ZZT would show as a message";
    const Case cases[] = {
        {"@music\n:loop\n'a comment\n\n#PLAY c\n#Cycle 3\n/i?I\n#end\n#restart\n", 0, "", ""},
        {"#play c\n#send loop\n", 2, "#send loop", command},
        {"#playcde\n", 1, "#playcde", command},  // the word runs on: PLAYCDE
        {"#idle\n", 1, "#idle", command},
        {"#\n", 1, "#", command},
        {"/i\nhello\n", 2, "hello", text},
        {" #play c\n", 1, " #play c", text},
        {"/n\n", 1, "/n", move},
        {"/i/i/n\n", 1, "/i/i/n", move},
        {"/ii\n", 1, "/ii", move},
        // The next turn starts right after the i: a space there starts a text line.
        {"/i x\n", 1, "/i x", text},
        {"/i#play c\n/i?i#end\n", 0, "", ""},
        {"/\n", 1, "/", move},
        // Lines after #end are checked too: a message could send the object there in ZZT.
        {"#end\n:touch\nOuch!\n", 3, "Ouch!", text},
        // Other ways to ZZT's play command: the plain ones run, #if and #try depend on what
        // the preview does not have.
        {"# play c\n#then play d\n#THEN cycle 4\n", 0, "", ""},
        {"#play c\n#if alive play d\n", 2, "#if alive play d", guarded},
        {"#try n play d\n", 1, "#try n play d", guarded},
        {"#then send loop\n", 1, "#then send loop", command},
        // After a NUL ZZT reads on as at a line's start: text there is text, and an idle may
        // be followed by the NUL, which halts the object.
        {"#play cd\0ef\n"s, 1, "#play cd\0ef"s, text, true},
        {"/i/i\0\n#end\n"s, 0, "", ""},
        {"#cycle 4\n/i/i\0extra\n"s, 2, "/i/i\0extra"s, text, true},
        {"'x\0#give gems 5\n"s, 1, "'x\0#give gems 5"s, command, true},
    };
    for (const Case &c : cases) {
        zzt::RefusedLine refused;
        const bool accepted = zzt::checkMusicCode(code(c.text), refused);
        EXPECT_EQ(accepted, c.line == 0) << c.text;
        if (accepted || c.line == 0) continue;
        EXPECT_EQ(refused.number, c.line) << c.text;
        EXPECT_EQ(refused.text, c.shown) << c.text;
        EXPECT_STREQ(refused.why, c.why) << c.text;
        EXPECT_EQ(refused.afterNul, c.afterNul) << c.text;
    }
}

}  // namespace
