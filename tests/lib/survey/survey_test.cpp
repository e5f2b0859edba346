#include "lib/survey/survey.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/mod/modfile.hpp"
#include "pngreader.hpp"
#include "support.hpp"
#include "lib/survey/roll.hpp"

namespace {

// A module of four channels played in the order 0, 1, 0 (three positions, 192 rows):
//   1  c, e and g of the middle octave on rows 0, 4, 8 of pattern 0 (samples 1, 1, 2), the c an
//      octave up on row 0 of pattern 1 (sample 1): 3 + 1 + 3 = 7 notes, the lowest c3, the
//      highest c4, sample 1 five times and sample 2 twice.
//   2  notes at the edges of velmora's five octaves on rows 0 to 4 of pattern 0: periods 1800
//      and 4000 lie nearer the b below its lowest c (1712) and further down, 1763 is the last
//      period that is still its lowest c, 56 the last that is still its highest b, and 55 is
//      nearer the c above it. Played twice: 10 notes, 4 too low, 2 too high, c1 to b5.
//   3  no notes: a silent sample with a period, and a period with no sample.
//   4  nothing at all.
ModDescription surveyedModule() {
    ModDescription module;
    module.title = "Song\x7f\"1\"";
    module.samples = {{100, 64}, {100, 64}, {100, 0}};
    module.sampleNames = {"lead", std::string("b\xe4ss\x01  ", 7), "mute"};
    module.songLength = 3;
    module.order = {0, 1, 0};
    module.cells = {
        {0, 0, 1, notePeriod("C-2"), 1}, {0, 4, 1, notePeriod("E-2"), 1}, {0, 8, 1, notePeriod("G-2"), 2},
        {1, 0, 1, notePeriod("C-3"), 1},
        {0, 0, 2, 1800, 1}, {0, 1, 2, 1763, 1}, {0, 2, 2, 55, 2}, {0, 3, 2, 56, 2}, {0, 4, 2, 4000, 1},
        {0, 0, 3, notePeriod("C-2"), 3}, {0, 1, 3, notePeriod("D-2"), 0},
    };
    return module;
}

survey::SongSurvey surveyOf(const ModDescription &module) {
    const std::string path = writeModule("survey.mod", module);
    static ModStream input;
    EXPECT_TRUE(openModStream(input, path.c_str()));
    Mod mod{};
    Song names;
    EXPECT_FALSE(readModInfo(input, mod, &names));
    ModCells cells;
    EXPECT_FALSE(readModCells(input, mod, cells));
    closeModStream(input);
    return survey::surveySong(mod, names, cells);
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

const std::string SURVEY_HEADING =
    "channel  notes  rows  lowest  highest  too high  too low  code bytes  play time  samples, most used first\n";

TEST(SurveyProgram, TheTable) {
    const RunResult run = runCommand(VELMORA_SURVEY_PROGRAM, {writeModule("table.mod", surveyedModule())});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // 7 notes in 192 rows are 3.6 %, 10 are 5.2 %; 384 ticks of 65536 / 1193182 s are 21.09 s.
    EXPECT_EQ(run.out,
              "Title: \"Song\\x7F\\x221\\x22\"\n"
              "4 channels; the song plays 3 positions of 2 patterns, 192 rows\n"
              "\n" +
                  SURVEY_HEADING +
                  "      1      7    4%  c3      c4              0        0        146     0:21.09  1 \"lead\" (5), 2 "
                  "\"b\\xE4ss\\x01\" (2)\n"
                  "      2     10    5%  c1      b5              2        4        161     0:21.09  1 \"lead\" (6), 2 "
                  "\"b\\xE4ss\\x01\" (4)\n"
                  "      3      0    0%  -       -               0        0        129     0:21.09  -\n"
                  "      4      0    0%  -       -               0        0        129     0:21.09  -\n");
}

TEST(Survey, ARowNamesTheFourSamplesMostUsed) {
    survey::SongSurvey song;
    song.channels = 1;
    song.songLength = 1;
    song.patterns = 1;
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

TEST(SurveyProgram, EveryCutOfAModule) {
    // Two channels, one pattern, a sample of 100 words after it: the header ends at 1084 and
    // the pattern, 64 rows of 8 bytes, at 1596. Below 1084 the tag cannot be read; below 1596 a
    // cell is missing, and the survey reads every cell; a cut in the sample data, which nothing
    // reads, leaves the table of the whole file.
    ModDescription module;
    module.tag = "2CHN";
    module.channels = 2;
    module.samples = {{100, 64}};
    module.sampleData = true;
    module.cells = {{0, 0, 1, notePeriod("C-2"), 1}, {0, 63, 2, notePeriod("G-3"), 1}};
    const std::vector<std::uint8_t> whole = buildModule(module);
    ASSERT_EQ(whole.size(), 1596u + 200u);
    const std::string path = writeBytes("cut.mod", whole);
    const RunResult full = runCommand(VELMORA_SURVEY_PROGRAM, {path});
    ASSERT_EQ(full.status, 0);
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        writeBytes("cut.mod", std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(cut)));
        const RunResult run = runCommand(VELMORA_SURVEY_PROGRAM, {path});
        if (cut < 1596) {
            ASSERT_EQ(run.out, "ERROR: Unexpected end of file! File may not be a mod file.\n") << "cut at " << cut;
            ASSERT_EQ(run.status, 1) << "cut at " << cut;
        } else {
            ASSERT_EQ(run.out, full.out) << "cut at " << cut;
            ASSERT_EQ(run.status, 0) << "cut at " << cut;
        }
    }
}

TEST(SurveyProgram, FailuresAndTheUsage) {
    ModDescription cut = surveyedModule();
    std::vector<std::uint8_t> bytes = buildModule(cut);
    // Cut inside the last cell of channel 4: velmora converting channel 1 would not notice,
    // but the survey reads every channel.
    bytes.resize(bytes.size() - 2);
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string out;
    };
    const std::string usage = runCommand(VELMORA_SURVEY_PROGRAM, {"--help"}).out;
    const Case cases[] = {
        {{tempPath("missing.mod")}, 1, "ERROR: Could not open file.\n"},
        {{writeBytes("short.mod", std::vector<std::uint8_t>(1083, 0))}, 1,
         "ERROR: Unexpected end of file! File may not be a mod file.\n"},
        {{writeBytes("cut.mod", bytes)}, 1, "ERROR: Unexpected end of file! File may not be a mod file.\n"},
        {{}, 2, usage},
        {{"a.mod", "b.mod"}, 2, usage},
        {{"a.mod", "--fast"}, 2, usage},
        {{"a.mod", "--help"}, 0, usage},
    };
    ASSERT_EQ(usage.rfind("velmora-survey - ", 0), 0u);
    for (const Case &c : cases) {
        const RunResult run = runCommand(VELMORA_SURVEY_PROGRAM, c.arguments);
        EXPECT_EQ(run.status, c.status) << c.out;
        EXPECT_EQ(run.out, c.out);
    }
}

// A module for the roll, 4 channels (2 pixels a semitone):
//   1  c3 (period 428, code 25) on row 0, alone; b3 (code 36) on row 4, held on rows 5 and 6,
//      a rest from row 7. Its notes lie in one octave, c3 to b3: a lane of 12 semitones of 2
//      pixels, 24 high, b3 at its top row and c3 11 semitones, 22 pixels, lower.
//   2  period 4000 on row 0, below velmora's lowest c and so played as c1: a lane of one
//      octave, 24 high, with c1 22 pixels from its top, in the colour of moved notes.
//   3, 4  no notes: lanes of EMPTY_LANE, 10 pixels.
// The lanes start at TITLE_HEIGHT + TOP_OF_SYSTEM = 30 + 16 = 46: lane 1 at 46, lane 2 at
// 46 + 24 + 4 = 74, lane 3 at 102, lane 4 at 116, ending at 126. A system is 16 + 24 + 24 +
// 10 + 10 + 3 gaps of 4 + 12 = 108 high. Row r is at x 40 + 2r.
ModDescription rolledModule(int positions) {
    ModDescription module;
    module.samples = {{100, 64}};
    module.songLength = static_cast<std::uint8_t>(positions);
    module.order.assign(static_cast<std::size_t>(positions), 0);
    module.cells = {
        {0, 0, 1, notePeriod("C-2"), 1}, {0, 4, 1, notePeriod("B-2"), 1}, {0, 5, 1, 0, 1}, {0, 6, 1, 0, 1},
        {0, 0, 2, 4000, 1},
    };
    return module;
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

TEST(SurveyRoll, Failures) {
    const std::string module = writeModule("failing.mod", rolledModule(1));
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string out;
    };
    const std::string usage = runCommand(VELMORA_SURVEY_PROGRAM, {"--help"}).out;
    const Case cases[] = {
        {{module, "--roll", tempPath("no-such-folder/roll.png")}, 1, "ERROR: Could not open file for output.\n"},
        {{module, "--roll", module}, 1, "ERROR: Output file is the module file.\n"},
        {{module, "--roll"}, 2, usage},
        {{module, "--roll", "a.png", "--roll", "b.png"}, 2, usage},
    };
    for (const Case &c : cases) {
        const RunResult run = runCommand(VELMORA_SURVEY_PROGRAM, c.arguments);
        EXPECT_EQ(run.status, c.status) << c.out;
        EXPECT_EQ(run.out, c.out);
    }
    // The module refused as the picture is still the module.
    EXPECT_EQ(buildModule(rolledModule(1)).size(), readFile(module).size());
}

}  // namespace
