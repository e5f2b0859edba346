// velmora-preview run whole: its command line, its output and every way it fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include "lib/preview/summary.hpp"
#include "support.hpp"
#include "wavreader.hpp"

namespace {

std::string writeCode(const std::string &name, const std::string &code) {
    return writeBytes(name, std::vector<std::uint8_t>(code.begin(), code.end()));
}

RunResult preview(const std::vector<std::string> &arguments) { return runCommand(VELMORA_PREVIEW_PROGRAM, arguments); }

const std::string worked = "#cycle 4\n#play cdefgab+c\n/i/i/i/i\n#end\n";

TEST(PreviewProgram, MalformedCommandLinesGetTheUsageText) {
    const std::string code = writeCode("usage.txt", worked);
    const RunResult help = preview({"--help"});
    ASSERT_EQ(help.status, 0);
    ASSERT_EQ(help.out.rfind("velmora-preview - ", 0), 0u);
    EXPECT_EQ(preview({code, "-o", "x.wav", "--help"}).out, help.out);

    const std::vector<std::vector<std::string>> malformed = {
        {},                                     // no file
        {code, code},                           // two files
        {code, "--loud"},                       // an unknown option
        {code, "-o"},                           // -o without a value
        {code, "-o", "a.wav", "-o", "b.wav"},   // two outputs
        {code, "--speed"},                      // no value
        {code, "--speed", "0"},                 // speeds are 1 to 8
        {code, "--speed", "9"},
        {code, "--speed", "4x"},
        {code, "--speed", "04"},
        {code, "--speed", "2", "--speed", "3"},
        {code, "--speeds", "-o", "a.wav"},      // the table writes no WAV
        {code, "--speeds", "--speed", "3"},
        {code, "--speeds", "--speeds"},
        {code, "--speeds", "--roll", "a.png"},  // nor a roll
        {code, "--speeds", "--start", "3"},     // the table is over every start
        {code, "--roll"},                       // no value
        {code, "--roll", "a.png", "--roll", "b.png"},
        {code, "-o", "same", "--roll", "same"}, // one file cannot be both
        {code, "--roll", "-"},                  // a picture goes to a file
        {code, "--start"},                      // no value
        {code, "--start", "100"},               // start values are 0 to 99
        {code, "--start", "-1"},
        {code, "--start", "07"},
        {code, "--start", "5x"},
        {code, "--start", ""},
        {code, "--start", "1", "--start", "2"},
        {code, "--passes"},                     // no value
        {code, "--passes", "0"},                // passes are 1 to 99
        {code, "--passes", "100"},
        {code, "--passes", "2x"},
        {code, "--passes", "-2"},
        {code, "--passes", "2", "--passes", "3"},
    };
    for (const std::vector<std::string> &arguments : malformed) {
        const RunResult run = preview(arguments);
        std::string shown;
        for (const std::string &argument : arguments) shown += argument + ' ';
        EXPECT_EQ(run.status, 2) << shown;
        EXPECT_EQ(run.out, help.out) << shown;
    }
}

// The worked example of ZZT's facts: one line, played from tick 1 after the first turn; the
// object halts on its fifth turn. CurrentTick's start value s decides when the turns come:
// the first (cycle 3 until #cycle 4 runs in it) on the first game tick g with CurrentTick
// s + 1 + g = 1 (mod 3), the second on the next CurrentTick c1 = 1 (mod 4), the fifth 12 game
// ticks after that, 2 timer ticks each at speed 4. Over s = 0 to 11 (and again from 12, as 3
// and 4 divide 12 and 12 divides 420) the fifth turn comes on game tick
//   s  0  1  2  3  4  5  6  7  8  9 10 11
//   g 16 15 14 13 16 15 14 17 16 15 18 17
// so the halt falls on tick 26 to 36, 26 x 54.925 ms = 1.43 s to 1.98 s. Start value 0 is
// the facts' own example: tick 32, 1.758 s. One line, no drop, no gap: it sounds the same.
TEST(PreviewProgram, TheSummaryGivesPlayTimeLinesGapsAndLooping) {
    const std::string code = writeCode("summary.txt", worked);
    const RunResult run = preview({code});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "Game speed 4: a game tick every 2 timer ticks.\n"
              "Over the 100 start values of ZZT's tick counter:\n"
              "Play time: 0:01.43\u20130:01.98 (26\u201336 ticks)\n"
              "#play lines: 1 played, 0 dropped\n"
              "Silent gaps: 0 (0:00.00, 0 ticks)\n"
              "Every start sounds the same (only the wait before the first note varies).\n"
              "The code does not loop: it ends with #end or its last line.\n");
    EXPECT_EQ(run.err, "");

    // Cycle 3 at speed 1: the first turn waits 0 to 2 game ticks (timer ticks) for CurrentTick
    // = 1 (mod 3); from it, the d comes 3 game ticks after the c, queued on the third tick
    // and sounding on the fourth; the queue was dry from the second: a gap of 2 ticks, 0.11
    // s, for every start. The #restart on the next turn (3 ticks later) ends the pass: tick 6
    // to 8. Read from standard input, CR LF ends.
    const std::string looping = "@tune\r\n#play c\r\n/i\r\n#play d\r\n/i\r\n#restart\r\n";
    const RunResult piped =
        runCommandPiped(VELMORA_PREVIEW_PROGRAM, {"-", "--speed", "1"}, std::vector<std::uint8_t>(looping.begin(), looping.end()));
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.out,
              "Game speed 1: a game tick every 1 timer tick.\n"
              "Over the 100 start values of ZZT's tick counter:\n"
              "Play time: 0:00.33\u20130:00.44 (6\u20138 ticks)\n"
              "#play lines: 2 played, 0 dropped\n"
              "Silent gaps: 1 (0:00.11, 2 ticks)\n"
              "Every start sounds the same (only the wait before the first note varies).\n"
              "The code loops (#restart): the preview plays one pass.\n");
}

// A #cycle after the first line makes the gap depend on the start. At speed 1 the c is
// queued on the first turn, game tick g0 = 0, 1 or 2 (CurrentTick c0 = 1 mod 3), sounds on
// the next tick and the queue is dry one tick later; the d comes on the next CurrentTick
// c1 = 1 (mod 4), d = c1 - c0 = 1 to 4 ticks later. d = 1 appends it while the c sounds: no
// gap; otherwise a gap of d - 1 ticks. The queue runs dry after the d: the end is g0 + d + 2.
//   s mod 12  0  1  2  3  4  5  6  7  8  9 10 11
//   c0        1  4  4  4  7  7  7 10 10 10 13 13
//   d         4  1  1  1  2  2  2  3  3  3  4  4
//   end       6  5  4  3  6  5  4  7  6  5  8  7
// --start picks the start value of the pass that is played out and shown: 0 gives the gap
// of 3 ticks, 1 none.
TEST(PreviewProgram, TheSummaryGivesRangesOverStartValuesAndStartPicksOne) {
    const std::string code = writeCode("start.txt", "#play c\n#cycle 4\n/i\n#play d\n");
    const std::string common = "Game speed 1: a game tick every 1 timer tick.\n"
                               "Over the 100 start values of ZZT's tick counter:\n"
                               "Play time: 0:00.16\u20130:00.44 (3\u20138 ticks)\n"
                               "#play lines: 2 played, 0 dropped\n"
                               "Silent gaps: 0\u20131 (0:00.00\u20130:00.16, 0\u20133 ticks)\n"
                               "Not every start sounds the same: the lines dropped or the gaps vary with it.\n"
                               "The code does not loop: it ends with #end or its last line.\n";
    struct Case {
        std::vector<std::string> arguments;
        std::string last;  // the line on the pass played out, if any
    };
    const Case cases[] = {
        {{code, "--speed", "1"}, ""},
        {{code, "--speed", "1", "--start", "0"}, "At start value 0: 0:00.33 (6 ticks), 2 played, 0 dropped, 1 gaps (0:00.16).\n"},
        {{"--start", "1", code, "--speed", "1"}, "At start value 1: 0:00.27 (5 ticks), 2 played, 0 dropped, 0 gaps (0:00.00).\n"},
        {{code, "--speed", "1", "--start", "99"}, "At start value 99: 0:00.16 (3 ticks), 2 played, 0 dropped, 0 gaps (0:00.00).\n"},
        {{code, "--speed", "1", "--start", "10", "-o", tempPath("start.wav")},
         "At start value 10: 0:00.44 (8 ticks), 2 played, 0 dropped, 1 gaps (0:00.16).\n"},
    };
    for (const Case &c : cases) {
        const RunResult run = preview(c.arguments);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, common + c.last);
    }
    // 8 ticks of sound at start value 10.
    EXPECT_EQ(readWav(readFile(tempPath("start.wav"))).samples.size(), 8ull * 65536 * 44100 / 1193182);
}

TEST(PreviewProgram, APlayLineThatZztCutsIsPlayedCutWithAWarning) {
    // ZZT reads 255 characters after the word and keeps 127 events of a line: the preview
    // plays what ZZT plays, each c lasting one tick, and names the first line it cuts.
    struct Case {
        const char *name;
        std::string line;
        int ticks;  // the first c sounds on tick 1, the last ends the pass
        const char *warning;
    };
    const Case cases[] = {
        {"127 events", "#play " + std::string(127, 'c'), 128, ""},
        // The 128th c keeps only its code byte, and nothing comes after it to give it a
        // duration: it is never played, and the queue goes idle on tick 128.
        {"128 events", "#play " + std::string(128, 'c'), 128,
         "Warning: line 2 is a #play line of more than 127 notes, rests and drums; ZZT keeps the first 127 and "
         "the code of the next without its duration, which then takes the first byte of the line queued after it "
         "as its duration and puts that line's events out of step (or is never played when nothing follows it), "
         "and so does the preview (the first such line). Split it into shorter #play lines.\n"},
        // The same command written with spaces after the # and after #then.
        {"# play, 128 events", "#  play " + std::string(128, 'c'), 128,
         "Warning: line 2 is a #play line of more than 127 notes, rests and drums; ZZT keeps the first 127 and "
         "the code of the next without its duration, which then takes the first byte of the line queued after it "
         "as its duration and puts that line's events out of step (or is never played when nothing follows it), "
         "and so does the preview (the first such line). Split it into shorter #play lines.\n"},
        {"#then play, 127 events", "#then play " + std::string(127, 'c'), 128, ""},
        // 254 characters after " " hold 127 c; the 130 x past the limit are never read.
        {"256 characters", "#play " + std::string(127, 'c') + std::string(128, ' ') + std::string(130, 'x'), 128,
         "Warning: line 2 is a #play line of 386 characters after the command word; ZZT reads only the first 255, "
         "and so does the preview (the first such line). Split it into shorter #play lines.\n"},
    };
    for (const Case &c : cases) {
        const std::string code = writeCode("cut.txt", "#cycle 4\n" + c.line + "\n");
        const RunResult run = preview({code, "--start", "0"});
        EXPECT_EQ(run.status, 0) << c.name;
        EXPECT_EQ(run.err, c.warning) << c.name;
        EXPECT_NE(run.out.find("At start value 0: " + preview::clockTime(static_cast<std::uint64_t>(c.ticks)) + " (" +
                               std::to_string(c.ticks) + " ticks)"),
                  std::string::npos)
            << c.name << "\n" << run.out;
    }
}

// The gap of "#play c / /i / #play d" at each speed, cycle 3: the first turn comes on game
// tick g0 = 0, 1 or 2 (CurrentTick = 1 mod 3, by the start value), the c sounds on the next
// tick and the queue is dry a tick later; the d is queued 3 game ticks after the c and sounds
// one tick later, and the queue is dry again a tick after that, which ends the pass.
//   speeds 1, 2: a game tick each timer tick: gap 2, end g0 + 5: 5 to 7
//   speeds 4, 5: every 2 ticks: gap 5, end 2 g0 + 8: 8 to 12
//   speeds 6 to 8: every 3 ticks: gap 8, end 3 g0 + 11: 11 to 17
//   speed 3: a game tick needs 6 hundredths, and the DOS clock steps 5 or 6 a tick, never
//            6 twice in a row nor 5 three times: one tick after a step of 6, else two. The
//            clock's phase decides where its steps fall. Mostly 5 and 6 alternate and every
//            game tick takes 2 ticks, with a 1 where two 5s meet; but a pass that starts on
//            the steps 6 5 5 6 (phases 0.5075 to 0.5225 of a hundredth) has game ticks on
//            ticks 0, 1, 3, 4: 3 game ticks in 4 ticks at best, 6 at worst, a gap of 3 to 5.
//            The end, first turn + 3 game ticks + 2: 0 + 4 + 2 = 6 at the earliest, 2 x 2
//            (g0 = 2 without a short tick) + 6 + 2 = 12 at the latest.
// Only at speed 3 does the sound itself change with the start: the gap is 3 to 5 ticks.
TEST(PreviewProgram, TheSpeedsTableHasARowPerGameSpeed) {
    const std::string code = writeCode("speeds.txt", "#play c\n/i\n#play d\n");
    const RunResult run = preview({code, "--speeds"});
    EXPECT_EQ(run.status, 0);
    struct Row {
        const char *gameTick;
        const char *playTime;
        const char *gapTime;
    };
    const Row rows[] = {
        {"1", "0:00.27\u20130:00.38 (5\u20137)", "0:00.11 (2)"},
        {"1", "0:00.27\u20130:00.38 (5\u20137)", "0:00.11 (2)"},
        {"1 or 2", "0:00.33\u20130:00.66 (6\u201312)", "0:00.16\u20130:00.27 (3\u20135)"},
        {"2", "0:00.44\u20130:00.66 (8\u201312)", "0:00.27 (5)"},
        {"2", "0:00.44\u20130:00.66 (8\u201312)", "0:00.27 (5)"},
        {"3", "0:00.60\u20130:00.93 (11\u201317)", "0:00.44 (8)"},
        {"3", "0:00.60\u20130:00.93 (11\u201317)", "0:00.44 (8)"},
        {"3", "0:00.60\u20130:00.93 (11\u201317)", "0:00.44 (8)"},
    };
    std::vector<std::string> lines = {""};
    for (char c : run.out) c == '\n' ? lines.push_back("") : (void)(lines.back() += c);
    // what the figures are over, the heading, 8 rows, the line on the sound, the loop line, the end
    ASSERT_EQ(lines.size(), 13u) << run.out;
    EXPECT_EQ(lines[0], "Over the 100 start values of ZZT's tick counter (at speed 3, and every phase of the DOS clock):");
    EXPECT_EQ(lines[1].rfind("speed", 0), 0u);
    for (int speed = 1; speed <= 8; ++speed) {
        const Row &row = rows[speed - 1];
        // speed, ticks per game tick, play time, played, dropped, gaps, gap time
        const std::string expected = std::to_string(speed) + " " + row.gameTick + " " + row.playTime + " 2 0 1 " + row.gapTime;
        std::string words;
        for (std::size_t i = 0; i < lines[std::size_t(speed) + 1].size(); ++i) {
            const char c = lines[std::size_t(speed) + 1][i];
            if (c != ' ') words += c;
            else if (!words.empty() && words.back() != ' ') words += ' ';
        }
        EXPECT_EQ(words, expected);
    }
    EXPECT_EQ(lines[10], "Every start sounds the same at speeds 1, 2, 4, 5, 6, 7, 8 (only the wait before the first note "
                         "varies); not at 3, where the lines dropped or the gaps vary with it.");
    EXPECT_EQ(lines[11], "The code does not loop: it ends with #end or its last line.");
}

TEST(PreviewProgram, FailuresSayWhatWentWrongAndLeaveNoWav) {
    const std::string good = writeCode("good.txt", worked);
    struct Case {
        const char *name;
        std::vector<std::string> arguments;
        std::string out;
    };
    const std::string missing = tempPath("missing.txt");
    const std::string refused = writeCode("refused.txt", "@tune\n#play c\n\n/i\n#give gems 5\n");
    const std::string message = writeCode("message.txt", "#play c\nNow the music starts!\n");
    // A NUL ends a line for ZZT: "extra" is a text line after it. The message shows the NUL
    // and the rest of the line.
    const std::string nul = writeCode("zero-byte.txt", std::string("#cycle 4\n/i/i\0extra\n", 20));
    const std::string guarded = writeCode("guarded.txt", "#cycle 4\n#if alive play c\n");
    const Case cases[] = {
        {"missing input", {missing, "-o", tempPath("missing.wav")}, "ERROR: Could not read " + missing + ".\n"},
        {"directory as input", {tempPath(""), "-o", tempPath("directory.wav")},
         "ERROR: Could not read " + tempPath("") + ".\n"},
        {"other command", {refused, "-o", tempPath("refused.wav")},
         "ERROR: Line 5 (\"#give gems 5\") is a command the preview does not run (it runs #cycle, #play, #end and "
         "#restart).\n"},
        {"text line", {message, "--speeds"},
         "ERROR: Line 2 (\"Now the music starts!\") is a text line, which ZZT would show as a message.\n"},
        {"text after a NUL", {nul},
         "ERROR: Line 2 (\"/i/i<NUL>extra\") holds after a NUL byte, which ends a line for ZZT, a text line, which "
         "ZZT would show as a message.\n"},
        {"#if", {guarded},
         "ERROR: Line 2 (\"#if alive play c\") is a command that runs only when a condition holds (#if) or a move is "
         "blocked (#try), which the preview cannot know.\n"},
        {"unwritable output", {good, "-o", tempPath("no-such-directory/out.wav")}, "ERROR: Could not open file for output.\n"},
        {"output over the input", {good, "-o", good}, "ERROR: Output file is the input file.\n"},
        // The worked example ends with #end: ZZT plays it once.
        {"passes of code that does not loop", {good, "--passes", "2", "-o", tempPath("once.wav")},
         "ERROR: --passes 2 needs code that loops, and this code does not: it ends with #end or its last line. "
         "velmora-world --loop writes code that loops.\n"},
        {"passes in the table", {good, "--passes", "3", "--speeds"},
         "ERROR: --passes 3 needs code that loops, and this code does not: it ends with #end or its last line. "
         "velmora-world --loop writes code that loops.\n"},
    };
    for (const Case &c : cases) {
        const RunResult run = preview(c.arguments);
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(run.out, c.out) << c.name;
    }
    EXPECT_FALSE(fileExists(tempPath("missing.wav")));
    EXPECT_FALSE(fileExists(tempPath("refused.wav")));
    EXPECT_FALSE(fileExists(tempPath("once.wav")));
    EXPECT_EQ(readFile(good), worked);
}

// A file in the way of -o gets its own message with its name and the cause, found before the
// sound is rendered. The code is the pass too long for a WAV file: its refusal would come first
// if the output were looked at only when the WAV is written. Each file stays as it was.
TEST(PreviewProgram, AnOutputInTheWayIsNamedWithItsCauseBeforeAnythingIsRendered) {
    std::string text = "#cycle 30000\n#play c\n";
    for (int i = 0; i < 720; ++i) text += "/i";
    text += "\n#play c\n";
    const std::string code = writeCode("in-the-way.txt", text);
    const std::string folder = tempPath("folder.wav");
    std::filesystem::create_directories(folder);
    const std::string readOnly = writeCode("read-only.wav", "an older file");
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                               std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    struct Case {
        std::string output;
        const char *cause;
    };
    // A path of more than 511 bytes, in two names that leave room for ".part0" (255 bytes at
    // most): its message is whole, the cause last.
    const std::string deepFolder = tempPath(std::string(245, 'd') + "/" + std::string(245, 'e') + ".wav");
    std::filesystem::create_directories(deepFolder);
    ASSERT_GT(deepFolder.size(), 511u);
    std::vector<Case> cases = {
        {folder, "it is a directory"}, {deepFolder, "it is a directory"}, {readOnly, "it is read-only"}};
#ifdef _WIN32
    // As a media player holds a WAV it plays: open, shared for reading only.
    const std::string playing = writeCode("playing.wav", "an older file");
    const HANDLE held = CreateFileA(playing.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    cases.push_back({playing, "it is in use by another program"});
#endif
    for (const Case &c : cases) {
        const RunResult run = preview({code, "--speed", "8", "-o", c.output});
        EXPECT_EQ(run.status, 1) << c.output;
        EXPECT_EQ(run.out, "ERROR: Could not write " + c.output + ": " + c.cause + ".\n");
        EXPECT_FALSE(fileExists(c.output + ".part0")) << c.output;
        // The roll is checked the same way, before the WAV beside it is written.
        const std::string wav = tempPath("beside-the-roll.wav");
        const RunResult roll = preview({code, "--speed", "8", "-o", wav, "--roll", c.output});
        EXPECT_EQ(roll.status, 1) << c.output;
        EXPECT_EQ(roll.out, "ERROR: Could not write " + c.output + ": " + c.cause + ".\n");
        EXPECT_FALSE(fileExists(wav)) << c.output;
    }
#ifdef _WIN32
    CloseHandle(held);
    EXPECT_EQ(readFile(playing), "an older file");
#endif
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(std::filesystem::is_directory(deepFolder));
    EXPECT_EQ(readFile(readOnly), "an older file");
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}

// POSIX: the child gets a file-size limit. The WAV of the worked example is 44 + 2 x 77510
// bytes; with room for 10000 the write fails as on a full disk. The file that stood under
// the name before is untouched, and no partial file is left beside it.
TEST(PreviewProgram, AFullDiskLeavesTheOldFileAlone) {
    SKIP_ON_WINDOWS("Windows has no limit on the size of the files a program writes (as RLIMIT_FSIZE) to "
                    "stand for a full disk");
    const std::string code = writeCode("full.txt", worked);
    const std::string output = writeCode("full.wav", "an older file");
    const RunResult run = runCommandOnFullDisk(VELMORA_PREVIEW_PROGRAM, {code, "-o", output}, 10000);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "ERROR: Could not write output.\n");
    EXPECT_EQ(readFile(output), "an older file");
    EXPECT_FALSE(fileExists(output + ".part0"));
}

// "-o -": the WAV of the worked example, 77510 samples (below), on standard output, and the
// summary on standard error; no file named "-". A reader that goes away fails the run.
TEST(PreviewProgram, ADashAsTheOutputIsStandardOutput) {
    const std::string directory = tempPath("dash");
    std::filesystem::create_directories(directory);
    const std::string code = writeCode("dash/code.txt", worked);
    const std::string out = tempPath("dash.out");
    const RunResult run = runCommand(VELMORA_PREVIEW_PROGRAM, {"code.txt", "-o", "-"}, "", out, directory);
    EXPECT_EQ(run.status, 0);
    // The summary over every start, as in the case above, and the pass the WAV holds.
    EXPECT_EQ(run.err,
              "Game speed 4: a game tick every 2 timer ticks.\n"
              "Over the 100 start values of ZZT's tick counter:\n"
              "Play time: 0:01.43\u20130:01.98 (26\u201336 ticks)\n"
              "#play lines: 1 played, 0 dropped\n"
              "Silent gaps: 0 (0:00.00, 0 ticks)\n"
              "Every start sounds the same (only the wait before the first note varies).\n"
              "The code does not loop: it ends with #end or its last line.\n"
              "At start value 0: 0:01.76 (32 ticks), 1 played, 0 dropped, 0 gaps (0:00.00).\n");
    const WavContents wav = readWav(readFile(out));
    EXPECT_EQ(wav.problem, "");
    EXPECT_EQ(wav.samples.size(), 77510u);
    EXPECT_FALSE(fileExists(directory + "/-"));

    const RunResult gone = runCommandIntoClosedPipe(VELMORA_PREVIEW_PROGRAM, {code, "-o", "-"});
    EXPECT_EQ(gone.status, 1);
    EXPECT_EQ(gone.err, "ERROR: Could not write output.\n");
}

// Ticks 0 to 32 of the worked example: floor(32 x 65536 x 44100 / 1193182) = 77510 samples.
TEST(PreviewProgram, TheWavHoldsTheWholePass) {
    const std::string code = writeCode("whole.txt", worked);
    const std::string output = tempPath("whole.wav");
    const RunResult run = preview({code, "-o", output, "--speed", "8"});
    EXPECT_EQ(run.status, 0);
    // At speed 8 turn 5 comes on tick 48: 4 idles of cycle 4 at 3 ticks a game tick.
    EXPECT_NE(run.out.find("At start value 0: 0:02.64 (48 ticks)"), std::string::npos) << run.out;
    const WavContents wav = readWav(readFile(output));
    EXPECT_EQ(wav.problem, "");
    EXPECT_EQ(wav.samples.size(), 48ull * 65536 * 44100 / 1193182);

    const RunResult normal = preview({code, "-o", output});
    EXPECT_EQ(readWav(readFile(output)).samples.size(), 77510u);
    EXPECT_EQ(normal.status, 0);
}

// A pass longer than a WAV file can hold (4 GiB, 13 h 31 min at 88200 bytes a second):
// #cycle 30000 gives one turn each 420 game ticks, 1260 timer ticks at speed 8, so the last
// line comes 720 idles later, on tick 907,200, 13 h 50 min.
TEST(PreviewProgram, APassTooLongForAWavIsRefused) {
    std::string text = "#cycle 30000\n#play c\n";
    for (int i = 0; i < 720; ++i) text += "/i";
    text += "\n#play c\n";
    const std::string code = writeCode("long.txt", text);
    const RunResult run = preview({code, "--speed", "8", "-o", tempPath("long.wav")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "ERROR: The sound is longer than a WAV file can hold (13 h 31 min).\n");
    EXPECT_FALSE(fileExists(tempPath("long.wav")));
    // The summary alone is fine.
    EXPECT_EQ(preview({code, "--speed", "8"}).status, 0);
}

}  // namespace
