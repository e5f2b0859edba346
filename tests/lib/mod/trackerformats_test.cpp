// Modules of other trackers read by velmora, from files written by the tests from the formats'
// facts. libxmp numbers a note 1 + its key, key 60 being the pitch of a .mod's period 428,
// velmora's code 25: an XM's C-4, an S3M's C-4 and an IT's C-5 at the normal sample rate of
// 8363 Hz are that note (XM's note 49, to which libxmp adds 12, the S3M note byte 0x40 and the
// IT note byte 60 all become libxmp's note 61).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "itbuilder.hpp"
#include "lib/input/module.hpp"
#include "s3mbuilder.hpp"
#include "xmbuilder.hpp"
#include "ziparchive.hpp"
#include "support.hpp"

namespace {

struct RowCase {
    int row;
    int code;  // NOTE_REST, NOTE_HOLD or the pitch
    const char *why;
};

// The codes of one held channel's rows in one pattern of a song read whole.
void expectRows(const Song &song, std::size_t position, int channel, const std::vector<RowCase> &rows,
                const std::string &what) {
    const Pattern &pattern = song.patterns[song.positions[position]];
    const NoteCode *codes = pattern.channel(static_cast<std::size_t>(channel - 1));
    std::vector<int> expected(static_cast<std::size_t>(pattern.rows), NOTE_REST);
    for (const RowCase &row : rows) expected[static_cast<std::size_t>(row.row)] = row.code;
    for (int row = 0; row < pattern.rows; ++row) {
        std::string why = "an empty cell";
        for (const RowCase &c : rows) {
            if (c.row == row) why = c.why;
        }
        EXPECT_EQ(int(codes[row]), expected[static_cast<std::size_t>(row)])
            << what << ", position " << position << ", channel " << channel << ", row " << row << ": " << why;
    }
}

// Samples: 1 sounds at the normal rate, 2 has volume 0, 3 is an empty slot, 4 plays at twice
// the rate, an octave up.
S3mDescription s3mSong() {
    S3mDescription song;
    song.title = "velmora s3m";
    song.patternCount = 3;
    // Pattern 0, a skip marker, pattern 1, the end marker; pattern 2 is after the end.
    song.order = {0, S3M_ORDER_SKIP, 1, S3M_ORDER_END, 2};
    song.samples = {{"lead", 64, 8363, 64}, {"quiet", 0, 8363, 64}, {"empty", 64, 8363, 0, 0, 0, false, false},
                    {"high", 64, 16726, 64}};
    song.cells = {
        {0, 0, 1, s3mNote("C-4"), 1},  {0, 1, 1, S3M_NO_NOTE, 1}, {0, 2, 1, S3M_NOTE_CUT, 1},
        {0, 3, 1, s3mNote("C-4"), 2},  {0, 4, 1, s3mNote("C-4"), 3}, {0, 5, 1, s3mNote("C-4"), 4},
        {0, 6, 1, s3mNote("C-4"), 0},  {0, 7, 1, s3mNote("B-7"), 1}, {0, 8, 1, s3mNote("C-1"), 1},
        {0, 63, 4, s3mNote("G-3"), 1}, {1, 0, 2, s3mNote("D-4"), 1}, {2, 0, 1, s3mNote("E-4"), 1},
    };
    return song;
}

TEST(OtherFormats, AnS3mIsReadByTheRuleOfAModCell) {
    const std::string path = writeBytes("song.s3m", buildS3m(s3mSong()));
    Song song;
    ASSERT_FALSE(readWholeSong(path.c_str(), song));
    EXPECT_EQ(song.format.rfind("Scream Tracker", 0), 0u) << song.format;
    EXPECT_EQ(song.title, "velmora s3m");
    ASSERT_GE(song.instrumentNames.size(), 5u);
    EXPECT_EQ(song.instrumentNames[4], "high");
    ASSERT_EQ(song.channels, 4);
    // The skip marker passed over, the song ended at the end marker: patterns 0 and 1.
    ASSERT_EQ(song.positions.size(), 2u);
    EXPECT_EQ(song.patterns[song.positions[0]].rows, 64);
    expectRows(song, 0, 1,
               {{0, 25, "C-4, the middle c"},
                {1, NOTE_HOLD, "an instrument without a note"},
                {2, NOTE_REST, "a note cut"},
                {3, NOTE_REST, "a sample of volume 0"},
                {4, NOTE_REST, "an instrument slot without a sample"},
                {5, 37, "C-4 of a sample at twice the rate, an octave up"},
                {6, NOTE_REST, "a note without an instrument"},
                {7, 60, "B-7, far above the five octaves, taken to the highest b"},
                {8, 1, "C-1, below them, taken to the lowest c"}},
               "s3m");
    expectRows(song, 0, 4, {{63, 20, "G-3 on the last row, a fifth below the middle c"}}, "s3m");
    expectRows(song, 1, 2, {{0, 27, "D-4"}}, "s3m");
    const Pattern &first = song.patterns[song.positions[0]];
    EXPECT_EQ(first.sources[7].reach, 1);
    EXPECT_EQ(first.sources[8].reach, -1);
    EXPECT_EQ(first.sources[5].instrument, 4);
}

// Instrument 1 plays sample 1 on every key but C-5, which it plays as D-5, and D-5, which it
// maps to no sample; instrument 2 plays sample 2, of volume 0; instrument 3 plays sample 3,
// whose C5 speed is twice the normal rate.
ItDescription itSong() {
    ItDescription song;
    song.title = "velmora it";
    song.channels = 4;
    song.patterns = {{32}, {128}, {64}};
    song.order = {0, IT_ORDER_SKIP, 1, IT_ORDER_END, 2};
    std::array<ItKey, 120> lead = itKeyMap(1);
    lead[itNote("C-5")] = {itNote("D-5"), 1};
    lead[itNote("D-5")] = {itNote("D-5"), 0};
    song.instruments = {{"lead", lead}, {"quiet", itKeyMap(2)}, {"octave", itKeyMap(3)}};
    song.samples = {{"square", 64, 8363, 64}, {"silent", 0, 8363, 64}, {"twice", 64, 16726, 64}};
    song.cells = {
        {0, 0, 1, itNote("C-5"), 1},  {0, 1, 1, itNote("E-5"), 1}, {0, 2, 1, itNote("D-5"), 1},
        {0, 3, 1, std::nullopt, 1},   {0, 4, 1, IT_NOTE_OFF},      {0, 5, 1, IT_NOTE_CUT, 1},
        {0, 6, 1, IT_NOTE_FADE, 1},   {0, 7, 1, itNote("C-5"), 2}, {0, 8, 1, itNote("C-5"), 3},
        {0, 9, 1, itNote("C-5"), 0},  {0, 31, 1, itNote("G-5"), 1}, {0, 31, 4, itNote("C-4"), 1},
        {1, 127, 1, itNote("A-5"), 1}, {2, 0, 1, itNote("C-6"), 1},
    };
    return song;
}

TEST(OtherFormats, AnItIsReadThroughItsKeyMapsWithPatternsOfTheirOwnLength) {
    const std::string path = writeBytes("song.it", buildIt(itSong()));
    Song song;
    ASSERT_FALSE(readWholeSong(path.c_str(), song));
    EXPECT_EQ(song.format.rfind("Impulse Tracker", 0), 0u) << song.format;
    ASSERT_EQ(song.channels, 4);
    ASSERT_EQ(song.positions.size(), 2u);
    EXPECT_EQ(song.patterns[song.positions[0]].rows, 32);
    EXPECT_EQ(song.patterns[song.positions[1]].rows, 128);
    expectRows(song, 0, 1,
               {{0, 27, "C-5 played as D-5 by the key map"},
                {1, 29, "E-5"},
                {2, NOTE_REST, "D-5, mapped to no sample"},
                {3, NOTE_HOLD, "an instrument without a note"},
                {4, NOTE_REST, "a note off"},
                {5, NOTE_REST, "a note cut"},
                {6, NOTE_REST, "a note fade"},
                {7, NOTE_REST, "a sample of volume 0"},
                {8, 37, "C-5 of a sample at twice the rate"},
                {9, NOTE_REST, "a note without an instrument"},
                {31, 32, "G-5 on the last row of 32"}},
               "it");
    expectRows(song, 0, 4, {{31, 13, "C-4"}}, "it");
    expectRows(song, 1, 1, {{127, 34, "A-5 on the last row of 128"}}, "it");
}

// A module sounds alike in velmora whatever its format: the code for the S3M is the code for a
// .mod of the same notes, which velmora's own reader reads.
TEST(OtherFormats, VelmoraWritesForAnS3mTheCodeOfTheSameNotesInAMod) {
    S3mDescription s3m;
    s3m.samples = {{"lead", 64, 8363, 64}};
    s3m.order = {0, 0};
    ModDescription mod = simpleModule();
    mod.order = {0, 0};
    mod.songLength = 2;
    const char *const notes[] = {"C-4", "E-4", "G-4", "C-5", "B-3", "D-4"};
    const int codes[] = {25, 29, 32, 37, 24, 27};
    for (int i = 0; i < 6; ++i) {
        const int row = i * 9;
        s3m.cells.push_back({0, row, 2, s3mNote(notes[i]), 1});
        s3m.cells.push_back({0, row + 4, 2, S3M_NO_NOTE, 1});  // held
        s3m.cells.push_back({0, row + 6, 2, S3M_NOTE_CUT});    // then silent
        mod.cells.push_back({0, row, 2, codePeriod(codes[i]), 1});
        mod.cells.push_back({0, row + 4, 2, 0, 1});
        mod.cells.push_back({0, row + 6, 2, 0, 0});
    }
    const RunResult fromS3m = runProgram({writeBytes("alike.s3m", buildS3m(s3m)), "-c", "2", "-c", "1"});
    const RunResult fromMod = runProgram({writeModule("alike.mod", mod), "-c", "2", "-c", "1"});
    ASSERT_EQ(fromS3m.status, 0) << fromS3m.out;
    ASSERT_EQ(fromMod.status, 0) << fromMod.out;
    EXPECT_EQ(fromS3m.out.substr(0, readingLines(4).size()), readingLines(4));
    EXPECT_EQ(fromS3m.out, fromMod.out);
    EXPECT_NE(decodePlay(fromS3m.out.substr(fromS3m.out.find("#cycle"))).events.size(), 0u);
}

// Instrument 1 plays one sample on every key; 2 has no sample; 3 plays a sample of relative note
// +12; 4 plays a sample below C-4 and, from C-4 up, another of relative note -12; 5 plays a
// sample of volume 0.
XmDescription xmSong() {
    XmDescription song;
    song.title = "velmora xm";
    song.channels = 2;
    song.patterns = {{32}, {128}};
    song.order = {0, 1};
    const XmSample plain{"plain", 64};
    XmSample up = plain;
    up.relativeNote = 12;
    XmSample down = plain;
    down.relativeNote = -12;
    XmSample quiet = plain;
    quiet.volume = 0;
    XmInstrument split{"split", {plain, down}};
    mapKeys(split, xmNote("C-4"), xmNote("B-7"), 1);
    song.instruments = {{"lead", {plain}}, {"empty", {}}, {"up", {up}}, split, {"quiet", {quiet}}};
    song.cells = {
        {0, 0, 1, xmNote("C-4"), 1}, {0, 1, 1, 0, 1},           {0, 2, 1, XM_KEY_OFF},
        {0, 3, 1, XM_KEY_OFF, 1},    {0, 4, 1, xmNote("C-4"), 2}, {0, 5, 1, xmNote("C-4"), 3},
        {0, 6, 1, xmNote("C-4"), 4}, {0, 7, 1, xmNote("B-3"), 4}, {0, 8, 1, xmNote("C-4"), 5},
        {0, 9, 1, xmNote("C-4"), 0}, {0, 31, 1, xmNote("G-4"), 1}, {1, 127, 2, xmNote("A-4"), 1},
    };
    return song;
}

TEST(OtherFormats, AnXmIsReadThroughItsInstrumentsAndRelativeNotes) {
    const std::string path = writeBytes("song.xm", buildXm(xmSong()));
    Song song;
    ASSERT_FALSE(readWholeSong(path.c_str(), song));
    EXPECT_NE(song.format.find("XM"), std::string::npos) << song.format;
    ASSERT_GE(song.instrumentNames.size(), 6u);
    EXPECT_EQ(song.instrumentNames[4], "split");
    ASSERT_EQ(song.channels, 2);
    ASSERT_EQ(song.positions.size(), 2u);
    EXPECT_EQ(song.patterns[song.positions[0]].rows, 32);
    EXPECT_EQ(song.patterns[song.positions[1]].rows, 128);
    expectRows(song, 0, 1,
               {{0, 25, "C-4, the middle c"},
                {1, NOTE_HOLD, "an instrument without a note"},
                {2, NOTE_REST, "a key-off"},
                {3, NOTE_REST, "a key-off with an instrument, a note fade in libxmp's terms"},
                {4, NOTE_REST, "an instrument without samples"},
                {5, 37, "relative note +12"},
                {6, 13, "C-4 mapped to the sample of relative note -12"},
                {7, 24, "B-3 mapped to the plain sample"},
                {8, NOTE_REST, "a sample of volume 0"},
                {9, NOTE_REST, "a note without an instrument"},
                {31, 32, "G-4 on the last row of 32"}},
               "xm");
    expectRows(song, 1, 2, {{127, 34, "A-4 on the last row of 128"}}, "xm");
}

// An archive holds the module as a tracker wrote it: the code is the module's own. A .mod in an
// archive has no tag at offset 1080 and is read through libxmp, which gives the same codes.
TEST(OtherFormats, AModuleInsideAZipOrAGzIsReadAsTheModuleItself) {
    for (const char *name : {"demo.xm", "demo.mod"}) {
        const std::string plain = std::string(VELMORA_SOURCE_DIR "/examples/") + name;
        const std::string bytes = readFile(plain);
        const std::vector<std::uint8_t> module(bytes.begin(), bytes.end());
        const RunResult expected = runProgram({plain, "-c", "1", "-c", "2"});
        ASSERT_EQ(expected.status, 0) << expected.out;
        const std::string zipped = writeBytes(std::string(name) + ".zip", zipArchive(name, module));
        const std::string gzipped = writeBytes(std::string(name) + ".gz", gzipFile(name, module));
        for (const std::string &archive : {zipped, gzipped}) {
            const RunResult run = runProgram({archive, "-c", "1", "-c", "2"});
            EXPECT_EQ(run.status, 0) << archive << "\n" << run.out;
            EXPECT_EQ(run.out, expected.out) << archive;
        }
    }
}

// Cut inside its first pattern, after the header and the order table (336 bytes), an XM cannot
// be loaded, while libxmp still knows it for one: the message names the format, and no code is
// written.
TEST(OtherFormats, ACutXmGivesTheDamagedModuleMessageAndWritesNothing) {
    const std::string bytes = readFile(VELMORA_SOURCE_DIR "/examples/demo.xm");
    const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + 400);
    const std::string path = writeBytes("cut.xm", cut);
    const std::string output = tempPath("cut.txt");
    const RunResult run = runProgram({path, "-o", output});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "Reading mod...\nERROR: The file is a Fast Tracker II module but cannot be read: it is damaged or cut "
              "short.\n");
    EXPECT_FALSE(fileExists(output));
    // A channel above the module's count: the message of a .mod, after the reading lines.
    const RunResult third = runProgram({VELMORA_SOURCE_DIR "/examples/demo.xm", "-c", "3"});
    EXPECT_EQ(third.status, 1);
    EXPECT_EQ(third.out,
              "Reading mod...\n2 channels detected.\nReading sample volumes...\nReading pattern information...\n"
              "ERROR: Specified channel does not exist.\n");
}

}  // namespace
