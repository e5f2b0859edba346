// Modules of other trackers read by velmora, from files written by the tests from the formats'
// facts. libxmp numbers a note 1 + its key, key 60 being the pitch of a .mod's period 428,
// velmora's code 25: an S3M's C-4 and an IT's C-5 at the normal sample rate of 8363 Hz are that
// note (the S3M note byte 0x40 and the IT note byte 60 both become libxmp's note 61).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "itbuilder.hpp"
#include "lib/mod/module.hpp"
#include "s3mbuilder.hpp"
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

}  // namespace
