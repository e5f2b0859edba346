// The built program, run as a user runs it: whole outputs and exit statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "cli/velmora/program.hpp"
#include "compositions.hpp"
#include "support.hpp"

namespace {

const std::string USAGE =
    "velmora - Converts .mod music to the equivalent ZZT-OOP #play commands\n"
    "Usage: velmora file.mod [options]\n"
    "Options:\n"
    "  -c N     Include channel number N in the conversion. No more than 2 channels\n"
    "           may be included.\n"
    "  --fast   Makes the conversion play twice as fast as it normally would. Notes\n"
    "           may be dropped if multiple channels are in the conversion.\n"
    "           Cannot be combined with --slow.\n"
    "  --help   Print this page.\n"
    "  -o FILE  Write the ZZT-OOP code to the specified file.\n"
    "  --slow   Makes the conversion play half as fast as it normally would.\n"
    "           Cannot be combined with --fast.\n";

const std::string HEADER_LINES_4 =
    "Reading mod...\n4 channels detected.\nReading sample volumes...\nReading pattern information...\n";
const std::string END_OF_FILE = "ERROR: Unexpected end of file! File may not be a mod file.\n";

TEST(Program, UsageTextAndItsExitStatus) {
    const std::string song = writeModule("usage.mod", simpleModule());
    struct Case {
        std::vector<std::string> arguments;
        int status;
    };
    const Case cases[] = {
        {{"--help"}, 0},
        {{song, "-c", "2", "--help"}, 0},
        {{}, 2},
        {{song, "junk"}, 2},
        {{song, "-c", "0"}, 2},
        {{song, "--slow", "--fast"}, 2},
        {{"-o", "out.txt"}, 2},
    };
    for (const Case &c : cases) {
        const RunResult run = runProgram(c.arguments);
        EXPECT_EQ(run.out, USAGE);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, c.status) << (c.arguments.empty() ? "(no arguments)" : c.arguments.back());
    }
}

TEST(Program, AMalformedLineTouchesNoFile) {
    const std::string song = writeModule("untouched.mod", simpleModule());
    const std::string output = tempPath("never-created.txt");
    EXPECT_EQ(runProgram({song, "-o", output, "junk"}).status, 2);
    EXPECT_FALSE(fileExists(output));
}

TEST(Program, ReadingFailuresEndWithTheirMessage) {
    ModDescription badOrder = simpleModule();
    badOrder.order = {0, 128};
    badOrder.songLength = 2;
    badOrder.patternCount = 1;

    // The last position of the song names pattern 128.
    ModDescription lastPosition = badOrder;
    lastPosition.order = {0, 0, 0, 128};
    lastPosition.songLength = 4;
    // A stored length of 200 is limited to 128, which still takes in position 127.
    ModDescription limited = simpleModule();
    limited.order = std::vector<std::uint8_t>(128, 0);
    limited.order[127] = 128;
    limited.songLength = 200;
    limited.patternCount = 1;

    std::vector<std::uint8_t> whole = buildModule(simpleModule());
    std::vector<std::uint8_t> cutInChosenCell(whole.begin(), whole.begin() + 1084 + 16 * 63 + 2);

    struct Case {
        const char *what;
        std::vector<std::string> arguments;
        std::string out;
    };
    const Case cases[] = {
        {"no such file", {tempPath("missing.mod")}, "ERROR: Could not open file.\n"},
        {"a directory", {tempPath("")}, "ERROR: Could not open file.\n"},
        {"an empty file", {writeBytes("empty.mod", {})}, "Reading mod...\n" + END_OF_FILE},
        {"cut inside the tag", {writeBytes("short.mod", std::vector<std::uint8_t>(whole.begin(), whole.begin() + 1083))},
         "Reading mod...\n" + END_OF_FILE},
        {"a channel the module lacks", {writeModule("c5.mod", simpleModule()), "-c", "5"},
         HEADER_LINES_4 + "ERROR: Specified channel does not exist.\n"},
        {"-c 300 is channel 44", {writeModule("c300.mod", simpleModule()), "-c", "300"},
         HEADER_LINES_4 + "ERROR: Specified channel does not exist.\n"},
        {"second channel lacking", {writeModule("c15.mod", simpleModule()), "-c", "1", "-c", "5"},
         HEADER_LINES_4 + "ERROR: Specified channel does not exist.\n"},
        {"an order entry of 128 in the song", {writeModule("order.mod", badOrder)},
         HEADER_LINES_4 + "ERROR: Pattern number out of range! File may be damaged.\n"},
        {"pattern 128 at the song's last position", {writeModule("order-last.mod", lastPosition)},
         HEADER_LINES_4 + "ERROR: Pattern number out of range! File may be damaged.\n"},
        {"pattern 128 at position 127 of a song limited to 128", {writeModule("order-127.mod", limited)},
         HEADER_LINES_4 + "ERROR: Pattern number out of range! File may be damaged.\n"},
        // The damaged order table is found before the channel is tested.
        {"damaged order and missing channel", {writeModule("order5.mod", badOrder), "-c", "5"},
         HEADER_LINES_4 + "ERROR: Pattern number out of range! File may be damaged.\n"},
        {"cut inside a chosen cell of row 63", {writeBytes("cut.mod", cutInChosenCell)},
         HEADER_LINES_4 + "Reading patterns...\n" + END_OF_FILE},
    };
    for (const Case &c : cases) {
        const RunResult run = runProgram(c.arguments);
        EXPECT_EQ(run.out, c.out) << c.what;
        EXPECT_EQ(run.err, "") << c.what;
        EXPECT_EQ(run.status, 1) << c.what;
    }
}

TEST(Program, AFileCutInsideCellsOfOtherChannelsIsAccepted) {
    // Four channels, channel 1 chosen: cut right after the first cell of the last row.
    std::vector<std::uint8_t> whole = buildModule(simpleModule());
    std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + 1084 + 16 * 63 + 4);
    const RunResult fromCut = runProgram({writeBytes("cut-after.mod", cut)});
    const RunResult fromWhole = runProgram({writeBytes("whole.mod", whole)});
    EXPECT_EQ(fromCut.status, 0);
    EXPECT_EQ(fromCut.out.rfind(HEADER_LINES_4 + "Reading patterns...\n", 0), 0u) << fromCut.out;
    EXPECT_EQ(fromCut.out, fromWhole.out);
    // Channel 2 needs the cell that is cut off.
    EXPECT_EQ(runProgram({writeBytes("cut-after2.mod", cut), "-c", "2"}).out,
              HEADER_LINES_4 + "Reading patterns...\n" + END_OF_FILE);
}

}  // namespace

namespace {

const std::string CONVERTING = "Converting to ZZT-OOP...\n\n";

std::string idleLine(int moves) {
    std::string line;
    for (int i = 0; i < moves; ++i) line += "/i";
    return line + "\n";
}

// c, e and g (periods 428, 339, 285: codes 25, 29, 32) on rows 0, 4 and 8 of channel 1.
ModDescription roadOfOneNote(int positions) {
    ModDescription module = simpleModule();
    module.cells = {{0, 0, 1, 428, 1}, {0, 4, 1, 339, 1}, {0, 8, 1, 285, 1}};
    module.songLength = static_cast<std::uint8_t>(positions);
    module.order = std::vector<std::uint8_t>(static_cast<std::size_t>(positions), 0);
    return module;
}

TEST(Conversion, TheRoadOfOneNote) {
    const std::string song = writeModule("road.mod", roadOfOneNote(1));
    const std::string twice = writeModule("road2.mod", roadOfOneNote(2));
    // Normal speed: c for 2 units, the silence of rows 1 to 3 merged into a rest of 6, the
    // same for e, then g and a rest of 110 = 108 + 2. 128 units pace 16 idle moves.
    const std::string normal = "#play sci.xsei.xsgw...xsx\n";
    // Slow: every length doubles, the last rest is 220 = 108 + 108 + 4; 256 units, 32 moves.
    const std::string slow = "#play icq.xieq.xigw...xxix\n";
    // Fast: the three rests after each note are too short to merge; the last rest is 55.
    const std::string fast = "#play cxxxexxxgh...xtx\n";
    struct Case {
        std::vector<std::string> arguments;
        std::string text;
    };
    const Case cases[] = {
        {{song}, "#cycle 4\n" + normal},
        {{twice}, "#cycle 4\n" + normal + idleLine(16) + normal},
        {{twice, "--slow"}, "#cycle 4\n" + slow + idleLine(21) + idleLine(11) + slow},
        {{twice, "--fast"}, "#cycle 4\n" + fast + idleLine(8) + fast},
    };
    for (const Case &c : cases) {
        const RunResult run = runProgram(c.arguments);
        EXPECT_EQ(run.out, readingLines(4) + CONVERTING + c.text) << c.arguments.back();
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
    }
}

TEST(Conversion, PatternNumbersPastTheSongAreJunk) {
    // Position 2 is past the song: 128 there is junk, and so is the 5 after it, so only
    // pattern 0 is stored and read.
    ModDescription module = roadOfOneNote(2);
    module.order = {0, 0, 128, 5};
    module.patternCount = 1;
    const RunResult run = runProgram({writeModule("junk.mod", module)});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, readingLines(4) + CONVERTING + "#cycle 4\n#play sci.xsei.xsgw...xsx\n" + idleLine(16) +
                           "#play sci.xsei.xsgw...xsx\n");
}

TEST(Conversion, AHoldNeverCarriesAcrossPatterns) {
    // Pattern 0 ends on a c at row 63; pattern 1 begins with a hold of sample 1 and is empty
    // after it. The hold becomes a rest, so pattern 1 is one rest of 128 = 108 + 18 + 2.
    ModDescription module = simpleModule();
    module.cells = {{0, 63, 1, 428, 1}, {1, 0, 1, 0, 1}};
    module.order = {0, 1};
    module.songLength = 2;
    const std::string song = writeModule("carry.mod", module);
    // One channel: 126 units of rest, then the c for 2.
    EXPECT_EQ(runProgram({song}).out, readingLines(4) + CONVERTING + "#cycle 4\n#play w...xq..xsc\n" + idleLine(16) +
                                          "#play w...xq..xsx\n");
    // Two channels: 126 units of rest, the c for 1 and the empty second channel for 1.
    EXPECT_EQ(runProgram({song, "-c", "1", "-c", "2"}).out,
              readingLines(4) + CONVERTING + "#cycle 4\n#play w...xq..xtcx\n" + idleLine(16) + "#play w...xq..xsx\n");
}

TEST(Conversion, AnEmptySongIsTheHeaderAlone) {
    ModDescription module = roadOfOneNote(1);
    module.songLength = 0;
    EXPECT_EQ(runProgram({writeModule("empty-song.mod", module)}).out, readingLines(4) + CONVERTING + "#cycle 4\n");
}

TEST(Conversion, OneOrTwoChannelsInTheOrderGiven) {
    ModDescription module = simpleModule();
    module.cells = {{0, 0, 1, 428, 1}, {0, 0, 2, 214, 1}};  // c on channel 1, the c above on 2
    const std::string song = writeModule("channels.mod", module);
    struct Case {
        std::vector<std::string> arguments;
        std::string play;
    };
    const Case cases[] = {
        // The c above for 2 units, then a rest of 126 = 108 + 18; a rest keeps the octave.
        {{song, "-c", "2"}, "#play +scw...xq..x"},
        // Two channels alternate unit by unit: c, the c above, then one merged rest of 126.
        {{song, "-c", "1", "-c", "2"}, "#play c+cw...xq..x"},
        {{song, "-c", "2", "-c", "1"}, "#play +c-cw...xq..x"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(runProgram(c.arguments).out, readingLines(4) + CONVERTING + "#cycle 4\n" + c.play + "\n")
            << c.arguments.back();
    }
}

TEST(Conversion, OutputFile) {
    const std::string song = writeModule("out.mod", roadOfOneNote(1));
    const std::string text = "#cycle 4\n#play sci.xsei.xsgw...xsx\n";

    const std::string path = tempPath("out.txt");
    RunResult run = runProgram({song, "-o", path});
    EXPECT_EQ(run.out, readingLines(4) + CONVERTING);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readTextOutput(path), text);

    // An existing file is emptied first.
    writeBytes("out.txt", std::vector<std::uint8_t>(5000, 'z'));
    EXPECT_EQ(runProgram({song, "-o", path}).status, 0);
    EXPECT_EQ(readTextOutput(path), text);

    // After -o, "--slow" is the file's name and the speed stays normal.
    EXPECT_EQ(runProgram({song, "-o", "--slow"}, "", "", tempPath("")).status, 0);
    EXPECT_EQ(readTextOutput(tempPath("--slow")), text);
}

TEST(Conversion, OutputFileFailures) {
    const std::string song = writeModule("fail.mod", roadOfOneNote(1));
    RunResult run = runProgram({song, "-o", tempPath("no-such-directory/out.txt")});
    EXPECT_EQ(run.out, readingLines(4) + CONVERTING + "ERROR: Could not open file for output.\n");
    EXPECT_EQ(run.status, 1);

    // A run that fails before the conversion neither creates nor empties the output file.
    const std::string kept = writeBytes("kept.txt", {'k', 'e', 'p', 't'});
    EXPECT_EQ(runProgram({song, "-c", "5", "-o", kept}).status, 1);
    EXPECT_EQ(readFile(kept), "kept");
    EXPECT_EQ(runProgram({song, "-c", "5", "-o", tempPath("not-made.txt")}).status, 1);
    EXPECT_FALSE(fileExists(tempPath("not-made.txt")));

    // Writing the code over the module itself would lose the song, however the two paths
    // spell it: what counts is the file they lead to, not the text of the names.
    const std::string before = readFile(song);
    std::filesystem::create_directory(tempPath("elsewhere"));
    std::filesystem::create_hard_link(song, tempPath("hard.mod"));
#ifndef _WIN32  // Windows has no /dev/stdin, a symbolic link there needs a privilege, and Wine makes none
    std::filesystem::create_symlink(song, tempPath("symbolic.mod"));
#endif
    struct Case {
        const char *what;
        std::vector<std::string> arguments;
        std::string stdinPath = "";  // for a module read as /dev/stdin
    };
    const Case cases[] = {
        {"the same name twice", {song, "-o", song}},
        {"a name and the same with ./", {"fail.mod", "-o", "./fail.mod"}},
        {"a relative and an absolute name", {"fail.mod", "-o", song}},
        {"a path through ..", {song, "-o", tempPath("elsewhere/../fail.mod")}},
        {"-o a hard link of the module", {song, "-o", tempPath("hard.mod")}},
#ifndef _WIN32
        {"-o a symbolic link to the module", {song, "-o", tempPath("symbolic.mod")}},
        {"the module through a symbolic link", {tempPath("symbolic.mod"), "-o", song}},
        {"the module as standard input", {"/dev/stdin", "-o", song}, song},
#endif
    };
    for (const Case &c : cases) {
        run = runProgram(c.arguments, c.stdinPath, "", tempPath(""));
        EXPECT_EQ(run.out, readingLines(4) + CONVERTING + "ERROR: Output file is the module file.\n") << c.what;
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_EQ(readFile(song), before) << c.what;
    }
    EXPECT_TRUE(std::filesystem::equivalent(tempPath("hard.mod"), song));
#ifndef _WIN32
    EXPECT_TRUE(std::filesystem::is_symlink(tempPath("symbolic.mod")));
#endif
}

TEST(Conversion, WriteFailuresAreReported) {
    SKIP_ON_WINDOWS("Windows has no /dev/full, a file that no write fits in");
    const std::string song = writeModule("full.mod", roadOfOneNote(1));
    // The -o file fails: the message goes to the console, which still works.
    RunResult run = runProgram({song, "-o", "/dev/full"});
    EXPECT_EQ(run.out, readingLines(4) + CONVERTING + "ERROR: Could not write output.\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 1);
    // Standard output itself fails: only standard error is left.
    run = runProgram({song}, "", "/dev/full");
    EXPECT_EQ(run.err, "ERROR: Could not write output.\n");
    EXPECT_EQ(run.status, 1);
    // Any other failure, with standard output unwritable, still shows its message.
    std::vector<std::uint8_t> cut = buildModule(roadOfOneNote(1));
    cut.resize(1000);
    run = runProgram({writeBytes("full-cut.mod", cut)}, "", "/dev/full");
    EXPECT_EQ(run.err, END_OF_FILE);
    EXPECT_EQ(run.status, 1);
}

TEST(Conversion, AReaderThatHasGoneIsAFailedWrite) {
    const std::string song = writeModule("gone.mod", roadOfOneNote(1));
    // A pipe whose reader has gone: the same, instead of a silent death by signal.
    RunResult run = runProgramIntoClosedPipe({song});
    EXPECT_EQ(run.err, "ERROR: Could not write output.\n");
    EXPECT_EQ(run.status, 1);
    // With -o the code still reaches its file; only the console is gone.
    const std::string path = tempPath("piped.txt");
    run = runProgramIntoClosedPipe({song, "-o", path});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readTextOutput(path), "#cycle 4\n#play sci.xsei.xsgw...xsx\n");
}

// velmora run inside this process: its standard output and error and its exit status.
RunResult runInProcess(const std::vector<std::string> &arguments) {
    std::vector<std::string> line = {"velmora"};
    line.insert(line.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (std::string &argument : line) argv.push_back(argument.data());
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = velmoraMain(static_cast<int>(line.size()), argv.data());
    std::fflush(stdout);
    const std::string err = testing::internal::GetCapturedStderr();
    return {status, testing::internal::GetCapturedStdout(), err};
}

TEST(Conversion, TwoConversionsInOneProcessAreThoseOfTwoRuns) {
    // Nothing of the first conversion may reach the second: the song ends with a last line
    // whose time is never paced, which a writer left over would pace on the second
    // conversion's first line break.
    const std::string song = writeModule("process.mod", typicalModule());
    const std::string output = tempPath("process.txt");
    const std::vector<std::string> first = {song, "-c", "1", "-c", "2", "--slow"};
    const std::vector<std::string> second = {song, "-c", "2", "--fast", "-o", output};
    const RunResult firstInProcess = runInProcess(first);
    const RunResult secondInProcess = runInProcess(second);
    const std::string secondCode = readFile(output);

    const RunResult firstRun = runProgram(first);
    EXPECT_EQ(firstInProcess.status, firstRun.status);
    EXPECT_EQ(firstInProcess.out, firstRun.out);
    EXPECT_EQ(firstInProcess.err, firstRun.err);
    const RunResult secondRun = runProgram(second);
    EXPECT_EQ(secondInProcess.status, secondRun.status);
    EXPECT_EQ(secondInProcess.out, secondRun.out);
    EXPECT_EQ(secondInProcess.err, secondRun.err);
    EXPECT_EQ(secondCode, readFile(output));
    EXPECT_NE(firstRun.out.find("\n#cycle 4\n#play "), std::string::npos);
    EXPECT_EQ(readTextOutput(output).rfind("#cycle 4\n#play ", 0), 0u);
}

TEST(Conversion, TheShippedDemoIsWhatTheGeneratorMakes) {
    EXPECT_EQ(readFile(VELMORA_SOURCE_DIR "/examples/demo.mod"), [] {
        const std::vector<std::uint8_t> bytes = buildModule(demoModule());
        return std::string(bytes.begin(), bytes.end());
    }());
    const RunResult run = runProgram({VELMORA_SOURCE_DIR "/examples/demo.mod", "-c", "1", "-c", "2"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(decodePlay(run.out.substr(run.out.find("#cycle 4"))).wellFormed);
}

TEST(Conversion, TheReadmeShowsTheRealOutputOfItsMainCommand) {
    const std::string readme = readFile(VELMORA_SOURCE_DIR "/README.md");
    const std::string lead = "The first command above prints:\n\n```\n";
    const std::size_t start = readme.find(lead);
    ASSERT_NE(start, std::string::npos);
    const std::size_t end = readme.find("```\n", start + lead.size());
    ASSERT_NE(end, std::string::npos);
    const RunResult run = runProgram({"examples/demo.mod"}, "", "", VELMORA_SOURCE_DIR);
    EXPECT_EQ(readme.substr(start + lead.size(), end - start - lead.size()), run.out);
}

// A random module: 4 or 8 channels, a few patterns with notes, holds, rests and silent samples,
// and an order table that plays its patterns in the order a, b, a, b.
ModDescription randomModule(std::mt19937 &random) {
    std::uniform_int_distribution<int> percent(0, 99), code(1, 60), row(0, 63), sample(1, 3);
    ModDescription module;
    module.channels = percent(random) < 50 ? 4 : 8;
    module.tag = module.channels == 4 ? "M.K." : "8CHN";
    module.samples = {{100, 64}, {100, 0}, {50, 30}};
    const int patterns = 1 + percent(random) % 4;
    const auto a = static_cast<std::uint8_t>(percent(random) % patterns);
    const auto b = static_cast<std::uint8_t>(percent(random) % patterns);
    module.order = {a, b, a, b};
    module.songLength = 4;
    module.patternCount = patterns;
    for (int pattern = 0; pattern < patterns; ++pattern) {
        for (int cell = percent(random) * 3; cell > 0; --cell) {
            const bool hold = percent(random) < 30;
            module.cells.push_back({pattern, row(random), 1 + percent(random) % module.channels,
                                    hold ? std::uint16_t(0) : codePeriod(code(random)),
                                    static_cast<std::uint8_t>(sample(random))});
        }
    }
    return module;
}

TEST(Conversion, RandomModules) {
    std::mt19937 random(1984);
    for (int round = 0; round < 40; ++round) {
        const ModDescription module = randomModule(random);
        const std::string song = writeModule("random.mod", module);
        struct Speed {
            const char *option;
            int units;
        };
        for (const Speed speed : {Speed{"--slow", 256}, Speed{"--fast", 64}, Speed{nullptr, 128}}) {
            for (const bool twoChannels : {false, true}) {
                std::vector<std::string> arguments = {song, "-c", std::to_string(1 + round % module.channels)};
                if (twoChannels) arguments.insert(arguments.end(), {"-c", std::to_string(module.channels - round % 2)});
                if (speed.option != nullptr) arguments.push_back(speed.option);
                const RunResult run = runProgram(arguments);
                if (twoChannels && arguments[2] == arguments[4]) {
                    EXPECT_EQ(run.status, 2);
                    continue;
                }
                ASSERT_EQ(run.status, 0) << run.out;
                EXPECT_EQ(runProgram(arguments).out, run.out) << "the same command, the same bytes";

                const std::string text = run.out.substr(run.out.find("#cycle 4"));
                const PlayText decoded = decodePlay(text);
                ASSERT_TRUE(decoded.wellFormed) << text;
                int sum = 0;
                for (const PlayEvent &event : decoded.events) sum += event.duration;
                EXPECT_EQ(sum, 4 * speed.units) << text;

                std::vector<std::string> playLines;
                for (const std::string &line : decoded.lines) {
                    EXPECT_LE(line.size(), 42u) << text;
                    if (line.rfind("#play", 0) == 0) playLines.push_back(line);
                }
                // a, b played twice: the second half of the #play lines repeats the first.
                ASSERT_EQ(playLines.size() % 2, 0u) << text;
                const auto half = playLines.begin() + static_cast<long>(playLines.size() / 2);
                EXPECT_TRUE(std::equal(playLines.begin(), half, half)) << text;
            }
        }
    }
}

}  // namespace

namespace {

TEST(Tags, EveryTagThroughTheProgram) {
    struct Case {
        std::string tag;
        int channels;  // 0: no row matches; read as an old 15-sample module of 4 channels
    };
    // 1CHN is no tag of velmora's table, but libxmp knows it: a module of one channel, read
    // through libxmp, which gives the same codes.
    const Case cases[] = {
        {"M.K.", 4}, {"M!K!", 4}, {"M&K!", 4}, {"N.T.", 4}, {"CD81", 8}, {"OKTA", 8}, {"FLT4", 4},
        {"2CHN", 2}, {"6CHN", 6}, {"10CH", 10}, {"23CH", 23}, {"32CH", 32}, {"TDZ5", 5},
        {"16CN", 16}, {"32CN", 32}, {"FEST", 4}, {"NSMS", 4}, {"LARD", 4}, {"EXO4", 4}, {"CD61", 6},
        {"OCTA", 8}, {"1CHN", 1}, {"33CH", 0}, {"FLT3", 0}, {"m.k.", 0}, {"FA07", 0}, {"octa", 0},
    };
    for (const Case &c : cases) {
        ModDescription module = simpleModule();
        module.tag = c.tag;
        module.channels = c.channels == 0 ? 4 : c.channels;
        // A note on the last channel: heard when the tag gives the channel count.
        module.cells = {{0, 0, module.channels, 428, 1}};
        const RunResult run = runProgram({writeModule("tag.mod", module), "-c", std::to_string(module.channels)});
        EXPECT_EQ(run.status, 0) << c.tag;
        const std::string detected = std::to_string(module.channels) + " channels detected.\n";
        EXPECT_EQ(run.out.substr(15, detected.size()), detected) << c.tag;
        if (c.channels != 0) {
            EXPECT_NE(run.out.find("#play scw...xq..x\n"), std::string::npos) << c.tag << "\n" << run.out;
        }
    }
}

TEST(Tags, PairedPatternsAndALongerHeaderThroughTheProgram) {
    // A c alone on row 0 of a pattern, at normal speed: "sc" and the 126 units after it,
    // "w...xq..x". A pattern with no note is 128 units of rest, "w...xq..xsx".
    const std::string note = "#play scw...xq..x\n";
    const std::string silence = "#play w...xq..xsx\n";

    // FLT8: the c on row 0 of channel 4 of stored pattern 1 is channel 8 of the song's only
    // pattern. Read as one 8-channel pattern, it would be row 32 of channel 4.
    ModDescription pairs = simpleModule();
    pairs.tag = "FLT8";
    pairs.patternCount = 2;
    pairs.cells = {{1, 0, 4, 428, 1}};
    const std::string paired = writeModule("flt8.mod", pairs);

    // FA08: four header bytes after the tag, then 8 channels; the c on channel 8 of row 0.
    ModDescription longer = simpleModule();
    longer.tag = "FA08";
    longer.afterTag = {0x00, 0xD6, 0x10, 0x00};
    longer.channels = 8;
    longer.cells = {{0, 0, 8, 428, 1}};
    const std::string falcon = writeModule("fa08.mod", longer);

    struct Case {
        std::string module, channel, play;
    };
    const Case cases[] = {{paired, "8", note}, {paired, "4", silence}, {falcon, "8", note}, {falcon, "7", silence}};
    for (const Case &c : cases) {
        const RunResult run = runProgram({c.module, "-c", c.channel});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, readingLines(8) + CONVERTING + "#cycle 4\n" + c.play) << c.module << " -c " << c.channel;
    }
}

// Two channels at slow speed, c on every row of channel 1 and d on every row of channel 2,
// give 256 one-character events a pattern. From a fresh line 36 of them fill it, so a pattern
// takes 7 full lines and 4 events, and the 7 breaks inside it pace 4, 5, 4, 5, 4, 5, 4 idle
// moves (36 units each, the remainder of 4 carried). The pattern leaves 8 units pending, one
// idle move at the next position. Counting "\n", pacing lines and "#play ": the first
// position writes 381 bytes, every later one 384, and with "#cycle 4" and the last line end
// n positions make 384 n + 6 bytes: 19974 for 52.
//
// A 53rd position of a second pattern then adds its line break (10 bytes with its idle move)
// and one short line: c and c# on row 0 give "cc#cc#w...xxh..x", 16 characters, for 20000
// in all; c and the c above give "c+c-c+cw...xxh..x", 17 characters, for 20001.
ModDescription moduleOfSize(int lastSecondChannelCode) {
    ModDescription module = simpleModule();
    module.patternCount = 2;
    for (int row = 0; row < 64; ++row) {
        module.cells.push_back({0, row, 1, codePeriod(25), 1});
        module.cells.push_back({0, row, 2, codePeriod(27), 1});
    }
    module.cells.push_back({1, 0, 1, codePeriod(25), 1});
    module.cells.push_back({1, 0, 2, codePeriod(lastSecondChannelCode), 1});
    module.order = std::vector<std::uint8_t>(52, 0);
    module.order.push_back(1);
    module.songLength = 53;
    return module;
}

TEST(BoardWarning, OnlyAboveTwentyThousandBytes) {
    struct Case {
        int secondChannelCode;
        std::size_t bytes;
        std::string warning;
    };
    const Case cases[] = {
        {26, 20000, ""},
        {37, 20001,
         "Warning: the ZZT-OOP code is 20001 bytes; a ZZT board holds at most 20000, so it will not fit on one "
         "board.\n"},
    };
    for (const Case &c : cases) {
        const std::string song = writeModule("size.mod", moduleOfSize(c.secondChannelCode));
        const std::string path = tempPath("size.txt");
        const RunResult toFile = runProgram({song, "-c", "1", "-c", "2", "--slow", "-o", path});
        EXPECT_EQ(readTextOutput(path).size(), c.bytes);
        EXPECT_EQ(toFile.out, readingLines(4) + CONVERTING) << "the screen shows what it shows without warning";
        EXPECT_EQ(toFile.err, c.warning);
        EXPECT_EQ(toFile.status, 0);

        const RunResult toScreen = runProgram({song, "-c", "1", "-c", "2", "--slow"});
        EXPECT_EQ(toScreen.out, readingLines(4) + CONVERTING + readTextOutput(path));
        EXPECT_EQ(toScreen.err, c.warning);
        EXPECT_EQ(toScreen.status, 0);

        // Console and code on one stream, each flushed before the next begins: the progress
        // lines, then the code, then the warning, which is only known once the code is
        // written. As with "> out.txt 2>&1", and as with "-o /dev/stdout 2>&1 | cat", where
        // the code goes through a stream of its own to the same pipe.
        const std::string inOrder = readingLines(4) + CONVERTING + readTextOutput(path) + c.warning;
        const RunResult oneFile = runProgramOneStream({song, "-c", "1", "-c", "2", "--slow"}, false);
        EXPECT_EQ(oneFile.out, inOrder) << "standard output and standard error one file";
        EXPECT_EQ(oneFile.status, 0);
        const RunResult onePipe = runProgramOneStream({song, "-c", "1", "-c", "2", "--slow"}, true);
        EXPECT_EQ(onePipe.out, inOrder) << "standard output and standard error one pipe";
        EXPECT_EQ(onePipe.status, 0);
#ifndef _WIN32  // Windows has no name for standard output such as /dev/stdout
        const RunResult stdoutAsFile =
            runProgramOneStream({song, "-c", "1", "-c", "2", "--slow", "-o", "/dev/stdout"}, true);
        EXPECT_EQ(stdoutAsFile.out, inOrder) << "-o /dev/stdout into a pipe";
        EXPECT_EQ(stdoutAsFile.status, 0);
#endif
    }
}

}  // namespace
