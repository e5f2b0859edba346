#include "lib/survey/survey.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "itbuilder.hpp"
#include "lib/input/module.hpp"
#include "lib/survey/modules.hpp"
#include "pngreader.hpp"
#include "support.hpp"
#include "lib/survey/roll.hpp"

namespace {

survey::SongSurvey surveyOf(const ModDescription &module) {
    const std::string path = writeModule("survey.mod", module);
    Song song;
    EXPECT_FALSE(readWholeSong(path.c_str(), song));
    return survey::surveySong(song);
}

TEST(Survey, EveryChannelOfAKnownModule) {
    const survey::SongSurvey song = surveyOf(surveyedModule());
    EXPECT_EQ(song.title, "Song\\x7F\\x221\\x22");
    EXPECT_EQ(song.channels, 4);
    EXPECT_EQ(song.songLength, 3);
    EXPECT_EQ(song.patterns, 2);
    EXPECT_EQ(song.sampleNames[2], "b\\xE4ss\\x01");  // the trailing spaces dropped
    ASSERT_EQ(song.channelSurveys.size(), 4u);

    struct Expected {
        int notes, lowest, highest, tooHigh, tooLow;
        std::vector<std::pair<int, int>> samples;  // sample, notes
    };
    const Expected expected[] = {
        {7, 25, 37, 0, 0, {{1, 5}, {2, 2}}},  // c of the middle octave is code 25, the c above 37
        {10, 1, 60, 2, 4, {{1, 6}, {2, 4}}},
        {0, 0, 0, 0, 0, {}},
        {0, 0, 0, 0, 0, {}},
    };
    for (int channel = 0; channel < 4; ++channel) {
        const survey::ChannelSurvey &got = song.channelSurveys[channel];
        const Expected &want = expected[channel];
        EXPECT_EQ(got.channel, channel + 1);
        EXPECT_EQ(got.notes, want.notes) << channel + 1;
        EXPECT_EQ(got.lowest, want.lowest) << channel + 1;
        EXPECT_EQ(got.highest, want.highest) << channel + 1;
        EXPECT_EQ(got.tooHigh, want.tooHigh) << channel + 1;
        EXPECT_EQ(got.tooLow, want.tooLow) << channel + 1;
        ASSERT_EQ(got.samples.size(), want.samples.size()) << channel + 1;
        for (std::size_t i = 0; i < want.samples.size(); ++i) {
            EXPECT_EQ(got.samples[i].sample, want.samples[i].first) << channel + 1;
            EXPECT_EQ(got.samples[i].notes, want.samples[i].second) << channel + 1;
        }
        // Every pattern is 128 thirty-second notes at normal speed, one timer tick each.
        EXPECT_EQ(got.codeTicks, 3u * 128u) << channel + 1;
        EXPECT_EQ(got.notesPlayed.size(), 192u);
    }
    // Channel 1 writes "#cycle 4"; at position 0 a line break and "#play sci.xsei.xsgw...xsx"
    // (7 + 19 bytes); at position 1 a line end, a line of 16 idle moves for the 128 units
    // before, "#play " (40 bytes) and "+scw...xq..x" (12); at position 2 again 40 and 19; and the
    // last line end: 8 + 26 + 52 + 59 + 1 = 146. Channels without notes write "w...xq..xsx" (11)
    // at each position: 8 + 18 + 51 + 51 + 1 = 129.
    EXPECT_EQ(song.channelSurveys[0].codeBytes, 146u);
    // Channel 2's rows 0 to 4 are periods 1800, 1763 (both nearest the lowest c: code 1), 55,
    // 56 (nearest the highest b: code 60) and 4000 (code 1), each 2 units at normal speed, and
    // rests after them. Pattern 0 is "--sc" (down two octaves, "s", c), "c", "++++b", "b",
    // "----c", then the rest of 118 units as 108 + 9 + 1: "w...x", "i..x", "tx" (27 bytes).
    // Pattern 1 is rests, "w...xq..xsx" (11). 8 + (7 + 27) + (40 + 11) + (40 + 27) + 1 = 161.
    EXPECT_EQ(song.channelSurveys[1].codeBytes, 161u);
    EXPECT_EQ(song.channelSurveys[2].codeBytes, 129u);
    EXPECT_EQ(song.channelSurveys[3].codeBytes, 129u);
}

TEST(Survey, CodeSizeIsWhatVelmoraWrites) {
    // Whatever the channel, the size is that of the file `velmora -c N -o FILE` writes, its line
    // ends counted as one byte each (as ZZT stores them).
    const ModDescription module = surveyedModule();
    const std::string path = writeModule("sized.mod", module);
    const survey::SongSurvey song = surveyOf(module);
    for (int channel = 1; channel <= 4; ++channel) {
        const std::string out = tempPath("sized.txt");
        ASSERT_EQ(runProgram({path, "-c", std::to_string(channel), "-o", out}).status, 0);
        EXPECT_EQ(song.channelSurveys[static_cast<std::size_t>(channel - 1)].codeBytes, readTextOutput(out).size())
            << channel;
    }
}

TEST(Survey, NamesShownSafely) {
    struct Case {
        std::string stored;
        std::string shown;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {std::string("cut\0after", 9), "cut"},        // a tracker shows a name up to its zero byte
        {"spaces   ", "spaces"},
        {"back\\slash", "back\\x5Cslash"},
        {"say \"hi\"", "say \\x22hi\\x22"},
        {"\x1b[31mred", "\\x1B[31mred"},               // no terminal escape gets through
        {"\xff\x80\x7f", "\\xFF\\x80\\x7F"},
        {std::string(22, 'x'), std::string(22, 'x')},  // a name filling its field has no zero byte
    };
    for (const Case &c : cases) EXPECT_EQ(survey::shownText(c.stored.data(), c.stored.size()), c.shown) << c.shown;
}

TEST(Survey, NoteNamesAsZztPlaysThem) {
    // ZZT plays velmora's lowest octave in its octave 1 and the middle one in octave 3, where
    // every #play line starts.
    struct Case {
        int code;
        const char *name;
    };
    for (const Case c : {Case{1, "c1"}, Case{2, "c#1"}, Case{12, "b1"}, Case{25, "c3"}, Case{35, "a#3"},
                         Case{60, "b5"}}) {
        EXPECT_EQ(survey::noteName(c.code), c.name);
    }
}

TEST(Survey, PairedPatternsGiveEightChannels) {
    // FLT8: stored patterns 0 and 1 are the song's pattern 0; a note on row 5 of channel 2 of
    // stored pattern 1 is channel 6 of the song.
    ModDescription module;
    module.tag = "FLT8";
    module.samples = {{100, 64}};
    module.patternCount = 2;
    module.cells = {{1, 5, 2, notePeriod("A-2"), 1}, {0, 5, 2, notePeriod("B-2"), 1}};
    const survey::SongSurvey song = surveyOf(module);
    ASSERT_EQ(song.channelSurveys.size(), 8u);
    EXPECT_EQ(song.channelSurveys[5].notes, 1);
    EXPECT_EQ(song.channelSurveys[5].lowest, 34);  // a of the middle octave
    EXPECT_EQ(song.channelSurveys[1].lowest, 36);  // b of the middle octave
    EXPECT_EQ(song.channelSurveys[5].notesPlayed[5], 34);
}

TEST(Survey, ARowNamesTheFourSamplesMostUsed) {
    survey::SongSurvey song;
    song.channels = 1;
    song.songLength = 1;
    song.patterns = 1;
    song.positionRows = {64};
    song.sampleNames = std::vector<std::string>(32, "");
    song.sampleNames[7] = "seven";
    survey::ChannelSurvey channel;
    channel.channel = 1;
    channel.notes = 21;
    channel.lowest = channel.highest = 25;
    channel.samples = {{7, 6}, {1, 5}, {2, 4}, {3, 3}, {4, 2}, {5, 1}};
    song.channelSurveys = {channel};
    const std::string table = survey::surveyTable(song);
    EXPECT_NE(table.find("  7 \"seven\" (6), 1 \"\" (5), 2 \"\" (4), 3 \"\" (3), and 2 more\n"), std::string::npos) << table;
    // 21 notes in 64 rows are 32.8 %.
    EXPECT_NE(table.find("      1     21   33%  c3      c3      "), std::string::npos) << table;
}

PngContents rollOf(const ModDescription &module, const std::string &name) {
    const std::string png = tempPath(name + ".png");
    const RunResult run = runCommand(VELMORA_SURVEY_PROGRAM, {writeModule(name + ".mod", module), "--roll", png});
    EXPECT_EQ(run.status, 0) << run.out;
    PngContents contents = readPng(readFile(png));
    EXPECT_EQ(contents.problem, "");
    return contents;
}

// Runs of pixels other than the background down the column x, from y first on.
int lanesDown(const PngContents &png, int x, int first, int last) {
    int lanes = 0;
    bool inLane = false;
    for (int y = first; y < last; ++y) {
        const bool lane = png.at(x, y) != survey::BACKGROUND;
        if (lane && !inLane) ++lanes;
        inLane = lane;
    }
    return lanes;
}

TEST(SurveyRoll, NotesLanesAndTime) {
    const PngContents png = rollOf(rolledModule(1), "roll");
    ASSERT_EQ(png.problem, "");
    // 64 rows are 128 pixels and the margins 48: narrower than the legend needs.
    EXPECT_EQ(png.width, survey::MIN_WIDTH);
    EXPECT_EQ(png.height, 30 + 108);

    struct Pixel {
        const char *what;
        int x, y;
        picture::Color color;
    };
    const Pixel pixels[] = {
        // b3 on rows 4 to 6: x 48 to 52, one pixel short of row 7; y 46 and 47.
        {"b3 starts", 48, 46, survey::NOTE},
        {"b3 held", 52, 47, survey::NOTE},
        {"b3 ends short of row 7", 53, 46, survey::LANE},
        {"nothing on row 3", 47, 46, survey::LANE},
        {"a semitone under b3", 48, 48, survey::LANE},
        // c3 on row 0 alone: x 40 (over the pattern line there), y 68 and 69.
        {"c3", 40, 68, survey::NOTE},
        {"c3 lasts one row", 41, 68, survey::LANE},
        // Channel 2's moved note, c1 on row 0: y 74 + 22.
        {"moved note", 40, 96, survey::MOVED_NOTE},
        // The pattern line at the start of the position, in an empty lane.
        {"pattern line", 40, 105, survey::PATTERN_LINE},
        // The time axis: the tick mark of "0:00" on row 0, from y 30 + 9 to 30 + 14.
        {"tick of 0:00", 40, 42, survey::INK},
        {"no tick on row 1", 42, 42, survey::BACKGROUND},
    };
    for (const Pixel &p : pixels) {
        const picture::Color got = png.at(p.x, p.y);
        EXPECT_TRUE(got == p.color) << p.what << ": " << int(got.red) << "," << int(got.green) << "," << int(got.blue);
    }
    // Down row 30, where no channel has a note: the four lanes.
    EXPECT_EQ(lanesDown(png, 40 + 2 * 30, 46, png.height), 4);
}

TEST(SurveyRoll, ALongSongWrapsIntoSystems) {
    // 9 positions are 576 rows: a system of 512 rows (1024 pixels) and one of 64 below it.
    const PngContents png = rollOf(rolledModule(9), "wrapped");
    ASSERT_EQ(png.problem, "");
    EXPECT_EQ(png.width, 40 + 1024 + 8);
    EXPECT_EQ(png.height, 30 + 2 * 108);
    // Position 8 starts the second system: its c3 on row 0 at x 40, y 30 + 108 + 16 + 22.
    EXPECT_TRUE(png.at(40, 176) == survey::NOTE);
    // Its b3 at the top row of the second system's lane 1, rows 4 to 6.
    EXPECT_TRUE(png.at(48, 154) == survey::NOTE);
    // The second system is 64 rows long: nothing right of x 40 + 128.
    EXPECT_TRUE(png.at(40 + 130, 160) == survey::BACKGROUND);
    // Its lanes and lines reach all 64 rows, to x 167: lane 1 (y 154 to 177, the line under c3
    // at the bottom) and lane 4, empty (y 224 to 233), then nothing.
    EXPECT_TRUE(png.at(167, 160) == survey::LANE);
    EXPECT_TRUE(png.at(167, 177) == survey::OCTAVE_LINE);
    EXPECT_TRUE(png.at(167, 228) == survey::LANE);
    EXPECT_TRUE(png.at(168, 160) == survey::BACKGROUND);
    EXPECT_TRUE(png.at(168, 228) == survey::BACKGROUND);
    // Position 1 begins at row 64, x 168: a pattern line in the first system's empty lane.
    EXPECT_TRUE(png.at(168, 105) == survey::PATTERN_LINE);
    EXPECT_EQ(lanesDown(png, 100, 46, 30 + 108), 4);
    EXPECT_EQ(lanesDown(png, 100, 30 + 108, png.height), 4);
    // 10 s of the song at 2 ticks of 65536 / 1193182 s a row are 91.03 rows: the tick mark of
    // "0:10" stands on row 92, x 224, from y 39 to 44; 60 s are 546.2 rows, row 547, in the
    // second system at x 40 + 2 * 35 = 110, y 138 + 9 to 138 + 14.
    EXPECT_TRUE(png.at(224, 42) == survey::INK);
    EXPECT_TRUE(png.at(222, 42) == survey::BACKGROUND);
    EXPECT_TRUE(png.at(110, 150) == survey::INK);
}

// Two pixels a semitone up to 8 channels, one from 9. One position, a c3 (code 25) on row 0
// of channel 1, held on row 1 (x 40 to 42), and nothing else: lane 1 is the octave c3 to b3, 12 semitones, and c3 lies 11
// semitones under its top (46), at its bottom; the other lanes are empty, 10 pixels, and 4 apart. 8
// channels: 24 + 7 x 10 + 7 x 4 = 122 pixels of lanes, a system of 16 + 122 + 12 = 150, the
// picture 30 + 150 = 180 high, c3 on y 68 and 69. 9 channels: 12 + 8 x 10 + 8 x 4 = 124, the
// picture 182, c3 on y 57 alone.
TEST(SurveyRoll, TwoPixelsASemitoneUpToEightChannels) {
    struct Case {
        const char *tag;
        int channels;
        int height;
        int noteTop;
        int semitone;
    };
    const Case cases[] = {
        {"8CHN", 8, 180, 68, 2},
        {"9CHN", 9, 182, 57, 1},
    };
    for (const Case &c : cases) {
        ModDescription module;
        module.tag = c.tag;
        module.channels = c.channels;
        module.samples = {{100, 64}};
        module.cells = {{0, 0, 1, notePeriod("C-2"), 1}, {0, 1, 1, 0, 1}};
        const PngContents png = rollOf(module, c.tag);
        ASSERT_EQ(png.problem, "") << c.tag;
        EXPECT_EQ(png.height, c.height) << c.tag;
        EXPECT_TRUE(png.at(41, c.noteTop - 1) == survey::LANE) << c.tag;
        for (int y = c.noteTop; y < c.noteTop + c.semitone; ++y) EXPECT_TRUE(png.at(41, y) == survey::NOTE) << c.tag << " " << y;
        EXPECT_TRUE(png.at(41, c.noteTop + c.semitone) == survey::BACKGROUND) << c.tag;  // the lane's end
        EXPECT_EQ(lanesDown(png, 40 + 2 * 30, 46, png.height), c.channels) << c.tag;
    }
}

// A note held into the next position stops at its pattern line, as velmora writes it. Channel
// 1 plays b3 on row 62 of position 0, held on row 63 and on rows 0 and 1 of position 1 (a
// sample without a period): the bar covers rows 62 and 63, x 164 to 166, one pixel short of
// row 64, where the pattern line of position 1 stands at x 168. b3 is the top of its lane, y
// 46 and 47.
TEST(SurveyRoll, ANoteHeldIntoTheNextPositionStopsAtItsPatternLine) {
    ModDescription module;
    module.samples = {{100, 64}};
    module.songLength = 2;
    module.order = {0, 1};
    module.cells = {
        {0, 62, 1, notePeriod("B-2"), 1}, {0, 63, 1, 0, 1}, {1, 0, 1, 0, 1}, {1, 1, 1, 0, 1},
    };
    const PngContents png = rollOf(module, "held");
    ASSERT_EQ(png.problem, "");
    EXPECT_TRUE(png.at(164, 46) == survey::NOTE);
    EXPECT_TRUE(png.at(166, 47) == survey::NOTE);
    EXPECT_TRUE(png.at(167, 46) == survey::LANE);
    EXPECT_TRUE(png.at(168, 46) == survey::PATTERN_LINE);
    EXPECT_TRUE(png.at(169, 46) == survey::LANE);
    EXPECT_TRUE(png.at(171, 47) == survey::LANE);
}

// An Impulse Tracker module of two patterns, of 32 and 128 rows, played with a skip marker
// between them: libxmp numbers an IT's C-5 as a .mod's period 428, velmora's middle c, code 25.
ItDescription surveyedIt() {
    ItDescription song;
    song.title = "velmora it";
    song.channels = 2;
    song.patterns = {{32}, {128}};
    song.order = {0, IT_ORDER_SKIP, 1, IT_ORDER_END};
    song.instruments = {{"lead", itKeyMap(1)}, {"bass", itKeyMap(2)}};
    song.samples = {{"square", 64, 8363, 64}, {"low", 64, 8363, 64}};
    song.cells = {
        {0, 0, 1, itNote("C-5"), 1},    {0, 4, 1, itNote("E-5"), 1},     {0, 8, 1, itNote("G-5"), 2},
        {1, 0, 1, itNote("C-7"), 1},    {1, 127, 1, itNote("B-9"), 1},  // B-9: far above, the highest b
        {1, 10, 2, itNote("C-2"), 2},                                    // far below, the lowest c
    };
    return song;
}

TEST(Survey, AnItModuleWithItsInstrumentsAndPatternsOfTheirOwnLength) {
    const std::string path = writeBytes("survey.it", buildIt(surveyedIt()));
    Song whole;
    ASSERT_FALSE(readWholeSong(path.c_str(), whole));
    const survey::SongSurvey song = survey::surveySong(whole);
    EXPECT_EQ(song.songLength, 2);
    EXPECT_EQ(song.positionRows, (std::vector<int>{32, 128}));
    ASSERT_EQ(song.channelSurveys.size(), 2u);
    const survey::ChannelSurvey &lead = song.channelSurveys[0];
    EXPECT_EQ(lead.notes, 5);
    EXPECT_EQ(lead.lowest, 25);
    EXPECT_EQ(lead.highest, 60);
    EXPECT_EQ(lead.tooHigh, 1);
    EXPECT_EQ(lead.tooLow, 0);
    EXPECT_EQ(lead.notesPlayed.size(), 160u);
    EXPECT_EQ(lead.notesPlayed[32], 49);  // C-7, two octaves above the middle c
    EXPECT_TRUE(lead.movedPlayed[159]);
    EXPECT_EQ(song.channelSurveys[1].tooLow, 1);

    const std::string table = survey::surveyTable(song);
    EXPECT_EQ(table.rfind("Title: \"velmora it\"\nFormat: Impulse Tracker", 0), 0u) << table;
    EXPECT_NE(table.find("\n2 channels; the song plays 2 positions of 2 patterns, 160 rows\n"), std::string::npos) << table;
    EXPECT_NE(table.find("play time  instruments, most used first\n"), std::string::npos) << table;
    // 5 notes in 160 rows are 3.1 %; the lead plays instrument 1 four times, 2 once.
    EXPECT_NE(table.find("      1      5    3%  c3      b5              1        0"), std::string::npos) << table;
    EXPECT_NE(table.find("  1 \"lead\" (4), 2 \"bass\" (1)\n"), std::string::npos) << table;
}

TEST(SurveyRoll, PositionsOfTheirOwnLengthDrawTheirOwnPatternLines) {
    ItDescription it = surveyedIt();
    // c3 on row 30 of the 32-row pattern, held on row 31 and, past the pattern line, on rows 0
    // and 1 of the next one.
    it.cells = {{0, 30, 1, itNote("C-5"), 1}, {0, 31, 1, std::nullopt, 1}, {1, 0, 1, std::nullopt, 1},
                {1, 1, 1, std::nullopt, 1}};
    it.channels = 1;
    const std::string module = writeBytes("rows.it", buildIt(it));
    const std::string png = tempPath("rows.png");
    const RunResult run = runCommand(VELMORA_SURVEY_PROGRAM, {module, "--roll", png});
    ASSERT_EQ(run.status, 0) << run.out;
    const PngContents roll = readPng(readFile(png));
    ASSERT_EQ(roll.problem, "");
    // One lane of one octave from y 46; c3 at y 68. Row r at x 40 + 2r.
    struct Pixel {
        const char *what;
        int x, y;
        picture::Color color;
    };
    const Pixel pixels[] = {
        {"c3 on row 30", 100, 68, survey::NOTE},
        {"held on row 31", 102, 68, survey::NOTE},
        {"a pixel short of row 32", 103, 68, survey::LANE},
        {"the next position's line at row 32", 104, 68, survey::PATTERN_LINE},
        {"not held past the line", 106, 68, survey::LANE},
        {"no line at row 64", 168, 60, survey::LANE},
    };
    for (const Pixel &p : pixels) {
        const picture::Color got = roll.at(p.x, p.y);
        EXPECT_TRUE(got == p.color) << p.what << ": " << int(got.red) << "," << int(got.green) << "," << int(got.blue);
    }
}

}  // namespace
