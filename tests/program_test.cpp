// The built program, run as a user runs it: whole outputs and exit statuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// What the program prints for a four-channel module before it turns to the pattern cells. Errors
// in the channel choice or the order table come right after it.
const std::string HEADER_LINES_4 =
    "Reading mod...\n4 channels detected.\nReading sample volumes...\nReading pattern information...\n";
const std::string END_OF_FILE = "ERROR: Unexpected end of file! File may not be a mod file.\n";

// The same text answers a request for help and a malformed line; only the status tells them apart,
// 0 for the first and 2 for the second. The module named in the arguments is a good one, so a
// status of 2 comes from the command line alone.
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

// The bad word stands last, after -o and its file name, so the test shows that the output file is
// not created before the whole line has been accepted.
TEST(Program, AMalformedLineTouchesNoFile) {
    const std::string song = writeModule("untouched.mod", simpleModule());
    const std::string output = tempPath("never-created.txt");
    EXPECT_EQ(runProgram({song, "-o", output, "junk"}).status, 2);
    EXPECT_FALSE(fileExists(output));
}

TEST(Program, ReadingFailuresEndWithTheirMessage) {
    // The song length of 2 brings the second entry, 128, inside the part of the order table that
    // the song uses.
    ModDescription badOrder = simpleModule();
    badOrder.order = {0, 128};
    badOrder.songLength = 2;
    badOrder.patternCount = 1;

    std::vector<std::uint8_t> whole = buildModule(simpleModule());
    // The header takes 1084 bytes and a row of four 4-byte cells 16, so row 63 starts at 1084 +
    // 1008 = 2092. The cut at 2094 leaves half of its first cell, the one of channel 1.
    std::vector<std::uint8_t> cutInChosenCell(whole.begin(), whole.begin() + 1084 + 16 * 63 + 2);

    struct Case {
        const char *what;
        std::vector<std::string> arguments;
        std::string out;
    };
    // Each expected output also shows how far the program got: no "Reading mod..." when the file
    // cannot be opened, HEADER_LINES_4 once the header has been read, "Reading patterns..." once
    // the cells are being read. The cut at 1083 bytes is one short of a whole header. Channel 300
    // becomes 300 - 256 = 44, which a module of four channels lacks.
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
        // The damaged order table is found before the channel is tested.
        {"damaged order and missing channel", {writeModule("order5.mod", badOrder), "-c", "5"},
         HEADER_LINES_4 + "ERROR: Pattern number out of range! File may be damaged.\n"},
        {"cut inside a chosen cell of row 63", {writeBytes("cut.mod", cutInChosenCell)},
         HEADER_LINES_4 + "Reading patterns...\n" + END_OF_FILE},
    };
    // A failure while reading gives status 1, unlike the 2 of a malformed line, and its message
    // goes to the ordinary output, so err stays empty.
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
    // The cut falls at 2092 + 4 = 2096, 12 bytes before the pattern's end at 2108: the cells of
    // channels 2 to 4 in row 63 are gone.
    std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + 1084 + 16 * 63 + 4);
    const RunResult fromCut = runProgram({writeBytes("cut-after.mod", cut)});
    const RunResult fromWhole = runProgram({writeBytes("whole.mod", whole)});
    EXPECT_EQ(fromCut.status, 0);
    // rfind from position 0 can match only at the very start, so a result of 0 means that the
    // output begins with these lines.
    EXPECT_EQ(fromCut.out.rfind(HEADER_LINES_4 + "Reading patterns...\n", 0), 0u) << fromCut.out;
    // Equal output shows that the lost cells change nothing for channel 1; the run with channel 2
    // below shows that the cut did remove a cell that matters there.
    EXPECT_EQ(fromCut.out, fromWhole.out);
    // Channel 2 needs the cell that is cut off.
    EXPECT_EQ(runProgram({writeBytes("cut-after2.mod", cut), "-c", "2"}).out,
              HEADER_LINES_4 + "Reading patterns...\n" + END_OF_FILE);
}

}  // namespace
