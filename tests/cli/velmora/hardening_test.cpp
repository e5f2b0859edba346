// Damaged, cut and hostile input, through the built program.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support.hpp"

namespace {

const std::string END_OF_FILE = "ERROR: Unexpected end of file! File may not be a mod file.\n";

// Four channels, three patterns with notes, holds and rests in every channel, one sample with
// its data after the patterns.
ModDescription sweepModule(const std::string &tag) {
    ModDescription module;
    module.tag = tag;
    module.samples = {{16, 48, true}, {100, 0}};
    module.sampleData = true;
    module.songLength = 4;
    module.order = {0, 2, 1, 2};
    for (int pattern = 0; pattern < 3; ++pattern) {
        for (int row = 0; row < 64; row += 3) {
            for (int channel = 1; channel <= 4; ++channel) {
                const int code = 1 + (pattern * 17 + row * 5 + channel * 11) % 60;
                const bool hold = (row + channel) % 4 == 0;
                module.cells.push_back({pattern, row, channel, hold ? std::uint16_t(0) : codePeriod(code),
                                        static_cast<std::uint8_t>(1 + (row % 7 == 0))});
            }
        }
    }
    return module;
}

// Cuts the module at every byte offset. Below 1084 bytes the tag cannot be read. Above, the
// header is whole, and the cut either takes away part of a chosen cell, which fails at that
// cell, or only cells of other channels and sample data, which are never read: then the
// output is that of the whole file.
void sweep(const ModDescription &module, const std::vector<std::string> &channels, std::size_t lastChosenCellEnd) {
    const std::vector<std::uint8_t> whole = buildModule(module);
    std::vector<std::string> arguments = {tempPath("sweep.mod")};
    arguments.insert(arguments.end(), channels.begin(), channels.end());
    writeBytes("sweep.mod", whole);
    const RunResult full = runProgram(arguments);
    ASSERT_EQ(full.status, 0);
    ASSERT_NE(full.out.find("#cycle 4\n#play "), std::string::npos);

    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        writeBytes("sweep.mod", std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(cut)));
        const RunResult run = runProgram(arguments);
        if (cut < 1084) {
            ASSERT_EQ(run.out, "Reading mod...\n" + END_OF_FILE) << "cut at " << cut;
            ASSERT_EQ(run.status, 1) << "cut at " << cut;
        } else if (cut < lastChosenCellEnd) {
            ASSERT_EQ(run.out, readingLines(4) + END_OF_FILE) << "cut at " << cut;
            ASSERT_EQ(run.status, 1) << "cut at " << cut;
        } else {
            ASSERT_EQ(run.out, full.out) << "cut at " << cut;
            ASSERT_EQ(run.status, 0) << "cut at " << cut;
        }
        ASSERT_EQ(run.err, "") << "cut at " << cut;
    }
}

TEST(Truncation, EveryCutOfATaggedModule) {
    // Channels 3 and 1: the last chosen cell is channel 3 of row 63 of pattern 2, at
    // 1084 + 2 * 1024 + 63 * 16 + 8, so cuts in the last cell of that row (channel 4) and in
    // the sample data change nothing.
    sweep(sweepModule("M.K."), {"-c", "3", "-c", "1"}, 1084 + 2 * 1024 + 63 * 16 + 8 + 4);
}

TEST(Truncation, EveryCutOfAnUntaggedModule) {
    // Patterns from offset 600; channel 2 alone: the last chosen cell starts at
    // 600 + 2 * 1024 + 63 * 16 + 4. The four bytes at 1080 are read as a tag and belong to
    // pattern data; they exist once the file has 1084 bytes.
    ModDescription module = sweepModule("");
    module.samples.resize(15);
    sweep(module, {"-c", "2"}, 600 + 2 * 1024 + 63 * 16 + 4 + 4);
}

TEST(HostileInput, Table) {
    ModDescription noData = simpleModule();
    noData.order = {0, 0, 0, 0, 0, 127};  // 127 past the song's end still counts
    std::vector<std::uint8_t> header = buildModule(noData);
    header.resize(1084);

    std::vector<std::uint8_t> mk(1084, 0);
    mk[1080] = 'M', mk[1081] = '.', mk[1082] = 'K', mk[1083] = '.';
    struct Case {
        const char *what;
        std::string path;
        std::string out;
    };
    const Case cases[] = {
        {"an empty file", writeBytes("empty", {}), "Reading mod...\n" + END_OF_FILE},
        {"a directory", tempPath(""), "ERROR: Could not open file.\n"},
        {"1083 bytes", writeBytes("1083", std::vector<std::uint8_t>(1083, 0)), "Reading mod...\n" + END_OF_FILE},
        // Zeros match no tag: a 15-sample module whose pattern 0 starts at 600 and is cut at
        // row 31, 484 bytes in.
        {"1084 zero bytes", writeBytes("1084", std::vector<std::uint8_t>(1084, 0)), readingLines(4) + END_OF_FILE},
        {"a bare M.K. header", writeBytes("mk", mk), readingLines(4) + END_OF_FILE},
        {"128 patterns named, none stored", writeBytes("nodata", header), readingLines(4) + END_OF_FILE},
#ifndef _WIN32  // no name for standard input on Windows: see AModuleFromStandardInput
        {"the module itself as a pipe's name", "/dev/stdin", "Reading mod...\nERROR: Could not seek in file.\n"},
#endif
    };
    for (const Case &c : cases) {
        // /dev/stdin here is /dev/null, which can seek but is empty: the pipe case is below.
        const RunResult run = c.path == "/dev/stdin" ? runProgramPiped({c.path}, buildModule(simpleModule()))
                                                     : runProgram({c.path});
        EXPECT_EQ(run.out, c.out) << c.what;
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_EQ(run.err, "") << c.what;
    }
}

TEST(HostileInput, AModuleFromStandardInput) {
    SKIP_ON_WINDOWS("Windows has no name for standard input such as /dev/stdin (under Wine, /dev/stdin is "
                    "Wine's own, not the program's)");
    const std::string song = writeModule("stdin.mod", simpleModule());
    // Redirected from a file, standard input can seek, and the module reads as from its path.
    const RunResult fromFile = runProgram({"/dev/stdin"}, song);
    EXPECT_EQ(fromFile.status, 0);
    EXPECT_EQ(fromFile.out, runProgram({song}).out);
    // A pipe cannot: the first seek fails, before anything is read the wrong way.
    const RunResult fromPipe = runProgramPiped({"/dev/stdin"}, buildModule(simpleModule()));
    EXPECT_EQ(fromPipe.out, "Reading mod...\nERROR: Could not seek in file.\n");
    EXPECT_EQ(fromPipe.status, 1);
    // Nor is a pipe shown to libxmp, which would read it away before it is read again to load
    // the module: an XM or a MIDI file from a pipe fails as a .mod does.
    for (const char *name : {"demo.xm", "tune.mid"}) {
        const std::string bytes = readFile(std::string(VELMORA_SOURCE_DIR "/examples/") + name);
        const RunResult other = runProgramPiped({"/dev/stdin"}, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        EXPECT_EQ(other.out, "Reading mod...\nERROR: Could not seek in file.\n") << name;
        EXPECT_EQ(other.status, 1) << name;
    }
}

// The empty pattern at normal speed is one rest of 128 = 108 + 18 + 2, and every position
// after the first paces its 128 units with 16 idle moves.
std::string emptyPositions(int positions) {
    std::string text = "#cycle 4\n#play w...xq..xsx\n";
    for (int i = 1; i < positions; ++i) text += "/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i\n#play w...xq..xsx\n";
    return text;
}

TEST(HostileInput, LargestOrderEntryAndSongLength) {
    ModDescription all127 = simpleModule();
    all127.order = std::vector<std::uint8_t>(128, 127);
    all127.songLength = 128;
    ModDescription long255 = simpleModule();
    long255.songLength = 255;  // only 128 positions exist
    struct Case {
        const char *what;
        ModDescription module;
    };
    for (const Case &c : {Case{"every order entry 127", all127}, Case{"song length 255", long255}}) {
        const RunResult run = runProgram({writeModule("largest.mod", c.module)});
        EXPECT_EQ(run.out, readingLines(4) + "Converting to ZZT-OOP...\n\n" + emptyPositions(128)) << c.what;
        EXPECT_EQ(run.status, 0) << c.what;
    }
}

TEST(HostileInput, RandomBytesEndInADefinedWay) {
    const std::vector<std::string> endings = {
        END_OF_FILE, "ERROR: Pattern number out of range! File may be damaged.\n",
        "ERROR: Specified channel does not exist.\n",
    };
    std::mt19937 random(99);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 40; ++round) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(round < 20 ? 1084 + round * 997 : 300000));
        for (std::uint8_t &b : bytes) b = static_cast<std::uint8_t>(byte(random));
        if (round % 2 == 1) {
            // Give half of them a known tag and a song within the table, so the patterns are read.
            const char *tag = round % 4 == 1 ? "M.K." : "8CHN";
            for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(1080 + i)] = static_cast<std::uint8_t>(tag[i]);
            for (std::size_t i = 952; i < 1080; ++i) bytes[i] &= 0x7F;
        }
        const RunResult run = runProgram({writeBytes("random.mod", bytes), "-c", "1", "-c", "3"});
        ASSERT_TRUE(run.status == 0 || run.status == 1) << round;
        if (run.status == 1) {
            bool known = false;
            for (const std::string &ending : endings) {
                known = known || (run.out.size() >= ending.size() &&
                                  run.out.compare(run.out.size() - ending.size(), ending.size(), ending) == 0);
            }
            EXPECT_TRUE(known) << run.out;
            continue;
        }
        const PlayText text = decodePlay(run.out.substr(run.out.find("#cycle 4")));
        EXPECT_TRUE(text.wellFormed) << round;
        for (const std::string &line : text.lines) EXPECT_LE(line.size(), 42u) << round;
    }
}

}  // namespace
