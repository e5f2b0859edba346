#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <csignal>
#include <cstdio>
#include <cstring>
#include <utility>
#include <cstdlib>
#include <new>

#include <string>
#include <thread>
#include <vector>

#include "lib/mod/modfile.hpp"
#include "support.hpp"

namespace {

TEST(Tag, EveryRowOfTheTableAndItsNearMisses) {
    struct Case {
        std::string tag;
        int channels;  // 0: no row matches, the old 15-sample layout
    };
    const Case cases[] = {
        {"M.K.", 4}, {"M!K!", 4}, {"M&K!", 4}, {"N.T.", 4}, {"CD81", 8}, {"OKTA", 8},
        {"FLT4", 4}, {"FLT9", 9}, {"FLT3", 0}, {"FLT0", 0},
        {"2CHN", 2}, {"4CHN", 4}, {"9CHN", 9}, {"1CHN", 0}, {"0CHN", 0},
        {"10CH", 10}, {"16CH", 16}, {"19CH", 19}, {"20CH", 20}, {"29CH", 29},
        {"30CH", 30}, {"32CH", 32}, {"33CH", 0}, {"39CH", 0}, {"40CH", 0},
        {"TDZ4", 4}, {"TDZ9", 9}, {"TDZ3", 0},
        {"16CN", 16}, {"32CN", 32}, {"24CN", 0},
        {"FEST", 4}, {"NSMS", 4}, {"LARD", 4}, {"EXO4", 4}, {"CD61", 6}, {"OCTA", 8},
        {"fest", 0}, {"EXO8", 0}, {"CD62", 0}, {"OCTO", 0}, {"FLT8", 8},
        {"FA04", 4}, {"FA06", 6}, {"FA08", 8}, {"FA05", 0}, {"FA4 ", 0}, {"fa08", 0},
        {"m.k.", 0}, {"M.K!", 0}, {"flt4", 0}, {"1xCH", 0}, {":CHN", 0}, {"/CHN", 0},
        {std::string("M.K\0", 4), 0}, {std::string(4, '\0'), 0}, {"\xff\xff\xff\xff", 0},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(c.tag.size(), 4u);
        EXPECT_EQ(tagChannels(c.tag.data()), c.channels) << c.tag;
    }
}

TEST(Quantiser, PeriodsToNoteCodes) {
    struct Case {
        std::uint16_t period;
        int code;
    };
    // The periods of the scale each map to their own code: 1712 is code 1, 856 code 13,
    // 428 code 25, 214 code 37, 107 code 49, 57 code 60. A period on a midpoint takes the
    // higher pitch: 1664 is the midpoint of 1712 and 1616, so it is code 2. Every period
    // longer than 1664 is below the whole scale and is code 1, the lowest c: 2048 (only bit 11
    // set), 2476 (bit 11 and the bits of 428), 3000, 4094 and 4095 (the largest a cell holds).
    const Case cases[] = {
        {4095, 1}, {4094, 1}, {3000, 1}, {2476, 1}, {2048, 1}, {2047, 1}, {1712, 1}, {1665, 1}, {1664, 2}, {1616, 2}, {1571, 2}, {1570, 3},
        {1483, 3}, {856, 13}, {428, 25}, {339, 29}, {285, 32}, {214, 37}, {116, 48},
        {113, 48}, {111, 48}, {110, 49}, {108, 49}, {107, 49}, {105, 49}, {65, 58},
        {64, 58}, {63, 58}, {62, 59}, {60, 59}, {59, 59}, {58, 60}, {57, 60}, {1, 60},
    };
    for (const Case &c : cases) EXPECT_EQ(quantisePeriod(c.period), c.code) << c.period;
}

TEST(Quantiser, EveryPeriodOfTheScaleIsItsOwnNote) {
    const char *const letters[] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};
    for (int octave = 0; octave < 5; ++octave) {
        for (int semitone = 0; semitone < 12; ++semitone) {
            const std::string note = letters[semitone] + std::to_string(octave);
            EXPECT_EQ(quantisePeriod(notePeriod(note)), octave * 12 + semitone + 1) << note;
        }
    }
}

TEST(Quantiser, EveryPeriodAgainstTheMidpointsOfTheScale) {
    // The boundary between codes n and n + 1 is the integer part of the mean of their periods;
    // a period on a boundary takes the higher pitch, so the code is one more than the number of
    // boundaries at or above the period.
    std::vector<int> boundaries;
    for (int code = 1; code < 60; ++code) boundaries.push_back((codePeriod(code) + codePeriod(code + 1)) / 2);
    for (int period = 1; period <= 4095; ++period) {
        int code = 1;
        for (int boundary : boundaries) code += boundary >= period;
        ASSERT_EQ(quantisePeriod(static_cast<std::uint16_t>(period)), code) << period;
    }
}

// Reads a module in-process into mod and song, the progress lines captured.
class Reader : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    void reset() {
        mod = Mod{};
        song = Song{};
    }

    std::string read(const ModDescription &module, std::int8_t channel1 = 1, std::int8_t channel2 = -1) {
        const std::string path = writeModule("reader.mod", module);
        static ModStream input;
        EXPECT_TRUE(openModStream(input, path.c_str()));
        testing::internal::CaptureStdout();
        const Failure info = readModInfo(input, mod);
        EXPECT_FALSE(info) << info.message();
        const Failure patterns = readModPatterns(input, mod, channel1, channel2, song);
        EXPECT_FALSE(patterns) << patterns.message();
        closeModStream(input);
        return testing::internal::GetCapturedStdout();
    }

    // Every cell of the module, read the second way.
    static ModCells readCells(const ModDescription &module, Song *names = nullptr) {
        const std::string path = writeModule("cells.mod", module);
        static ModStream input;
        EXPECT_TRUE(openModStream(input, path.c_str()));
        Mod mod{};
        const Failure info = readModInfo(input, mod, names);
        EXPECT_FALSE(info) << info.message();
        ModCells cells;
        const Failure read = readModCells(input, mod, cells);
        EXPECT_FALSE(read) << read.message();
        closeModStream(input);
        return cells;
    }

    // Position 0 to 63 of a pattern are the rows of the first channel held, 64 to 127 those of
    // the second.
    NoteCode note(int pattern, int position) const {
        return song.patterns[static_cast<std::size_t>(pattern)].notes[static_cast<std::size_t>(position)];
    }

    Mod mod{};
    Song song;
};

TEST_F(Reader, HeaderFields) {
    ModDescription module;
    module.samples = {{0, 64}, {1, 64}, {2, 33}, {40000, 64}, {100, 0}, {100, 200}};
    module.samples.resize(31, {10, 1});
    module.songLength = 3;
    module.order = {2, 0, 1};
    // The progress lines are the program's: the reader prints nothing.
    EXPECT_EQ(read(module), "");

    EXPECT_EQ(mod.channels, 4);
    EXPECT_EQ(mod.samples, 31);
    const int volumes[] = {0,   // slot 0 is no sample
                           0,   // length 0: silent whatever the volume byte holds
                           0,   // length 1 word
                           33,  // length 2 words: the volume byte counts
                           64,  // lengths of 32768 words and more are ordinary
                           0,   // volume 0
                           200};  // stored as read
    for (int sample = 0; sample < 7; ++sample) EXPECT_EQ(mod.volumes[sample], volumes[sample]) << sample;
    EXPECT_EQ(mod.volumes[31], 1);
    EXPECT_EQ(mod.songLength, 3);
    EXPECT_EQ(mod.order[0], 2);
    EXPECT_EQ(mod.patternCount, 3);
}

TEST_F(Reader, PatternCount) {
    struct Case {
        const char *what;
        std::uint8_t songLength;
        std::vector<std::uint8_t> order;
        int stored;  // patterns in the file
        int count;
    };
    std::vector<std::uint8_t> entry100(101, 0);
    entry100[100] = 5;
    std::vector<std::uint8_t> junk = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 200, 50};
    std::vector<std::uint8_t> all127(128, 127);
    const Case cases[] = {
        {"all zeros", 1, {}, 1, 1},
        {"all zeros, empty song", 0, {}, 1, 1},
        {"entries past the song count", 2, entry100, 6, 6},
        {"127 anywhere", 1, {0, 127}, 128, 128},
        {"every entry 127", 128, all127, 128, 128},
        // Junk past the song's end: the scan stops at 200, so the 50 after it counts neither.
        {"junk past the song", 2, junk, 2, 2},
    };
    for (const Case &c : cases) {
        reset();
        ModDescription module = simpleModule();
        module.songLength = c.songLength;
        module.order = c.order;
        module.patternCount = c.stored;
        read(module);
        EXPECT_EQ(mod.patternCount, c.count) << c.what;
    }
}

TEST_F(Reader, SongLengthAbove128IsLimited) {
    ModDescription module = simpleModule();
    module.songLength = 255;
    read(module);
    EXPECT_EQ(mod.songLength, 128);
}

// Where a damaged module stops the reader, and what it says: the stages run in the program's
// order, and the first failure ends the reading.
struct Outcome {
    std::string stage;    // "tag", "samples", "order", "patterns", or empty when all was read
    std::string message;  // empty when all was read
    bool operator==(const Outcome &other) const { return stage == other.stage && message == other.message; }
};

void PrintTo(const Outcome &outcome, std::ostream *out) { *out << outcome.stage << ": " << outcome.message; }

Outcome readStages(const std::string &path, std::int8_t channel1, std::int8_t channel2, bool everyCell) {
    ModStream input;
    EXPECT_TRUE(openModStream(input, path.c_str()));
    Mod mod{};
    Song song;
    ModCells cells;
    if (Failure failure = readModTag(input, mod)) return {"tag", failure.message()};
    if (Failure failure = readSampleHeaders(input, mod, everyCell ? &song : nullptr)) {
        return {"samples", failure.message()};
    }
    if (Failure failure = readOrderTable(input, mod)) return {"order", failure.message()};
    const Failure failure = everyCell ? readModCells(input, mod, cells)
                                      : readModPatterns(input, mod, channel1, channel2, song);
    if (failure) return {"patterns", failure.message()};
    return {"", ""};
}

TEST(ReaderFailures, DamagedModulesGiveTheirMessage) {
    const std::string END = "Unexpected end of file! File may not be a mod file.";
    // simpleModule() is 1084 bytes of header (the tag "M.K." at 1080) and one pattern of 64
    // rows of 4 cells of 4 bytes: 2108 bytes. Row r of channel c starts at 1084 + 16r + 4(c - 1),
    // so channel 1's last cell takes bytes 2092 to 2095 and channel 4's 2104 to 2107.
    const ModDescription module = simpleModule();
    ModDescription untagged = simpleModule();
    untagged.tag = "";  // 15 sample headers, patterns from byte 600: 600 + 1024 = 1624 bytes
    untagged.samples.resize(15, {100, 64});
    ModDescription outOfRange = simpleModule();
    outOfRange.order = {128};  // pattern numbers end at 127
    outOfRange.patternCount = 1;
    ModDescription junkAfterSong = simpleModule();
    junkAfterSong.order = {0, 200};  // the song has one position: the 200 is never played
    ModDescription missingPattern = simpleModule();
    missingPattern.songLength = 2;
    missingPattern.order = {0, 1};
    missingPattern.patternCount = 1;  // the order names pattern 1, which the file does not hold

    constexpr std::size_t WHOLE = ~std::size_t(0);
    struct Case {
        const char *what;
        const ModDescription &module;
        std::size_t size;  // bytes of the built module kept, or WHOLE
        std::int8_t channel1, channel2;
        bool everyCell;  // every cell read, as the survey reads them, instead of the chosen ones
        Outcome outcome;
    };
    const Case cases[] = {
        {"an empty file", module, 0, 1, -1, false, {"tag", END}},
        {"the tag's last byte missing", module, 1083, 1, -1, false, {"tag", END}},
        // The bytes at 1080 are read as a tag before the layout is known.
        {"an untagged file that ends before byte 1084", untagged, 1083, 1, -1, false, {"tag", END}},
        {"an untagged file read whole", untagged, WHOLE, 1, 4, false, {"", ""}},
        {"an order entry of the song that names no pattern", outOfRange, WHOLE, 1, -1, false,
         {"order", "Pattern number out of range! File may be damaged."}},
        {"junk in the order table past the song's end", junkAfterSong, WHOLE, 1, -1, false, {"", ""}},
        {"the last byte of a chosen cell missing", module, 2095, 1, -1, false, {"patterns", END}},
        {"only cells of channels not chosen missing", module, 2096, 1, -1, false, {"", ""}},
        {"... the same cut with channel 4 chosen too", module, 2096, 1, 4, false, {"patterns", END}},
        {"... and with every cell read", module, 2096, 1, -1, true, {"patterns", END}},
        {"every cell of the whole file", module, WHOLE, 1, -1, true, {"", ""}},
        {"a pattern of the order table not stored", missingPattern, WHOLE, 1, -1, false, {"patterns", END}},
    };
    for (const Case &c : cases) {
        std::vector<std::uint8_t> bytes = buildModule(c.module);
        if (c.size != WHOLE) bytes.resize(c.size);
        EXPECT_EQ(readStages(writeBytes("damaged.mod", bytes), c.channel1, c.channel2, c.everyCell), c.outcome)
            << c.what;
    }
}

#ifndef _WIN32
TEST(ReaderFailures, AModuleFromAPipeIsRefusedAtTheFirstSeek) {
    // The tag lies at byte 1080, which a pipe cannot seek to: the reader refuses it instead of
    // reading the first bytes as the tag.
    const std::string path = tempPath("module.fifo");
    std::remove(path.c_str());
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    const std::vector<std::uint8_t> bytes = buildModule(simpleModule());
    // The writer's end opens once the reader's has; the whole module fits in the pipe's buffer.
    std::signal(SIGPIPE, SIG_IGN);
    std::thread writer([&] {
        std::FILE *file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) return;
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    });
    const Outcome outcome = readStages(path, 1, -1, false);
    writer.join();
    std::remove(path.c_str());
    EXPECT_EQ(outcome, (Outcome{"tag", "Could not seek in file."}));
}
#endif

// Allocations fail only while this is set: those of the song the reader fills.
bool refuseAllocations = false;

TEST_F(Reader, AFailedAllocationIsAFailure) {
    const std::string path = writeModule("memory.mod", simpleModule());
    static ModStream input;
    ASSERT_TRUE(openModStream(input, path.c_str()));
    ASSERT_FALSE(readModInfo(input, mod));
    refuseAllocations = true;
    const Failure failure = readModPatterns(input, mod, 1, -1, song);
    refuseAllocations = false;
    closeModStream(input);
    EXPECT_EQ(failure.message(), "Out of memory.");
}

TEST_F(Reader, OldLayoutWithoutTag) {
    ModDescription module;
    module.tag = "";
    module.samples.resize(15, {100, 64});
    module.songLength = 2;
    module.order = {0, 1};
    // Sample 20 has no header in this layout: cells naming it are rests.
    module.cells = {{0, 0, 1, 428, 1}, {1, 63, 4, 214, 15}, {1, 63, 3, 214, 20}};
    // Pattern data starts at 600, where a tagged file would keep its sample headers; the
    // bytes at 1080 belong to pattern 0 and must not be taken for a tag.
    EXPECT_EQ(read(module, 4, 3), "");
    EXPECT_EQ(mod.samples, 15);
    EXPECT_EQ(mod.songLength, 2);
    EXPECT_EQ(mod.patternCount, 2);
    for (int sample = 16; sample < 32; ++sample) EXPECT_EQ(mod.volumes[sample], 0);
    EXPECT_EQ(mod.volumes[15], 64);
    EXPECT_EQ(note(1, 63), 37);
    EXPECT_EQ(note(1, 64 + 63), NOTE_REST);
}

TEST_F(Reader, CellsToNoteCodes) {
    ModDescription module;
    module.samples.resize(31, {100, 64});
    module.samples[1] = {100, 0};  // sample 2 is silent by volume
    module.samples[2] = {1, 64};   // sample 3 is silent by length
    module.cells = {
        {0, 0, 1, 428, 1},        // a note
        {0, 1, 1, 0, 1},          // a sample without a period: the note goes on
        {0, 2, 1, 428, 0},        // a period without a sample: nothing sounds
        {0, 3, 1, 428, 2},        // a silent sample
        {0, 4, 1, 428, 3},
        {0, 5, 1, 856, 31},       // bytes 13 58 F0 00: sample 31, period 856
        {0, 6, 1, 0, 2},          // silent sample, no period: still a rest
        {0, 7, 1, 4095, 1, 0xF, 0xFF},  // the effect is ignored
        // row 8 empty: four zero bytes are a rest, not a hold
        // Periods of 2048 and above have bit 11, the top bit of the low nibble of byte 0, set.
        // All are longer than every period of the scale, so all are code 1, the lowest c;
        // losing bit 11 would make 2048 a hold (period 0) and 2476 the c of 428, two octaves up.
        {0, 9, 1, 2048, 1},
        {0, 10, 1, 2476, 1},
        {0, 11, 1, 3000, 1},
        {0, 12, 1, 4094, 1},
        {0, 13, 1, 2476, 17},     // bytes 19 AC 10 00: the sample's high nibble beside bit 11
    };
    read(module);
    const NoteCode expected[] = {25, NOTE_HOLD, NOTE_REST, NOTE_REST, NOTE_REST, 13, NOTE_REST, 1, NOTE_REST,
                                 1,  1,         1,         1,         1};
    for (int row = 0; row < 14; ++row) EXPECT_EQ(note(0, row), expected[row]) << "row " << row;

    std::vector<std::uint8_t> bytes = buildModule(module);
    const std::uint8_t row5[] = {0x13, 0x58, 0xF0, 0x00};
    EXPECT_TRUE(std::equal(row5, row5 + 4, bytes.begin() + 1084 + 5 * 16));
    const std::uint8_t row13[] = {0x19, 0xAC, 0x10, 0x00};
    EXPECT_TRUE(std::equal(row13, row13 + 4, bytes.begin() + 1084 + 13 * 16));
}

TEST_F(Reader, SilentSample31AndSampleNumbersAbove31) {
    ModDescription module;
    module.samples.resize(31, {100, 64});
    module.samples[30] = {100, 0};
    module.cells = {
        {0, 0, 1, 856, 31},   // sample 31 silent
        {0, 1, 1, 856, 32},   // only a damaged file names sample 32 ...
        {0, 2, 1, 856, 255},  // ... or 255: rests, looked up nowhere
        {0, 3, 1, 0, 200},
    };
    read(module);
    for (int row = 0; row < 4; ++row) EXPECT_EQ(note(0, row), NOTE_REST) << "row " << row;
}

TEST_F(Reader, ChosenChannelsGoToTheirHalves) {
    ModDescription module;
    module.tag = "8CHN";
    module.channels = 8;
    module.samples = {{100, 64}};
    module.songLength = 3;
    module.order = {0, 1, 2};
    // Channel c plays code 12 + c on row 0 and code 24 + 8p + c on row 63 of pattern p, so
    // every cell read tells where it came from.
    for (int channel = 1; channel <= 8; ++channel) {
        for (int pattern = 0; pattern < 3; ++pattern) {
            module.cells.push_back({pattern, 0, channel, codePeriod(12 + channel), 1});
            module.cells.push_back({pattern, 63, channel, codePeriod(24 + 8 * pattern + channel), 1});
        }
    }
    struct Case {
        std::int8_t channel1, channel2;
    };
    for (const Case c : {Case{5, 8}, Case{3, 1}, Case{8, -1}}) {
        reset();
        read(module, c.channel1, c.channel2);
        ASSERT_EQ(mod.patternCount, 3);
        for (int pattern = 0; pattern < 3; ++pattern) {
            EXPECT_EQ(note(pattern, 0), 12 + c.channel1);
            EXPECT_EQ(note(pattern, 63), 24 + 8 * pattern + c.channel1);
            if (c.channel2 < 0) continue;
            EXPECT_EQ(note(pattern, 64), 12 + c.channel2);
            EXPECT_EQ(note(pattern, 127), 24 + 8 * pattern + c.channel2);
        }
    }
}

// An FLT8 file as Startrekker writes it: 4 cells a row in the file, stored patterns 2k and
// 2k + 1 being the song's pattern k. Stored pattern s plays code 4s + c on row 0 of its
// channel c and code 32 + 4s + c on row 63, so song pattern k gives channel n (1 to 4 from
// stored pattern 2k, 5 to 8 from channel n - 4 of stored pattern 2k + 1) the code 8k + n on
// row 0 and 32 + 8k + n on row 63, the same formula for both halves.
ModDescription fltEight(std::vector<std::uint8_t> order, int storedPatterns) {
    ModDescription module;
    module.tag = "FLT8";
    module.channels = 4;
    module.samples = {{100, 64}};
    module.songLength = static_cast<std::uint8_t>(order.size());
    module.order = std::move(order);
    module.patternCount = storedPatterns;
    for (int stored = 0; stored < storedPatterns; ++stored) {
        for (int channel = 1; channel <= 4; ++channel) {
            module.cells.push_back({stored, 0, channel, codePeriod(4 * stored + channel), 1});
            module.cells.push_back({stored, 63, channel, codePeriod(32 + 4 * stored + channel), 1});
        }
    }
    return module;
}

TEST_F(Reader, FltEightReadsEachPatternAsAPairOfStoredOnes) {
    // Entries 2, 0, 2 name stored patterns 2 and 0, the first of pairs 1 and 0; the highest
    // entry's pair, stored patterns 2 and 3, is in the file whole.
    const ModDescription module = fltEight({2, 0, 2}, 4);
    struct Case {
        std::int8_t channel1, channel2;
    };
    for (const Case c : {Case{1, 8}, Case{5, 6}, Case{6, 2}, Case{3, -1}, Case{8, -1}}) {
        reset();
        read(module, c.channel1, c.channel2);
        EXPECT_EQ(mod.channels, 8);
        ASSERT_EQ(mod.patternCount, 2);
        EXPECT_EQ(mod.order[0], 1);
        EXPECT_EQ(mod.order[1], 0);
        EXPECT_EQ(mod.order[2], 1);
        for (int pattern = 0; pattern < 2; ++pattern) {
            EXPECT_EQ(note(pattern, 0), 8 * pattern + c.channel1) << int(c.channel1);
            EXPECT_EQ(note(pattern, 63), 32 + 8 * pattern + c.channel1) << int(c.channel1);
            if (c.channel2 < 0) continue;
            EXPECT_EQ(note(pattern, 64), 8 * pattern + c.channel2) << int(c.channel2);
            EXPECT_EQ(note(pattern, 127), 32 + 8 * pattern + c.channel2) << int(c.channel2);
        }
    }
}

TEST_F(Reader, FltEightOddEntryPlaysThePairItFallsIn) {
    // Entry 3 is the second half of pair 1 (stored patterns 2 and 3), entry 1 of pair 0.
    read(fltEight({3, 1}, 4), 7, 2);
    ASSERT_EQ(mod.patternCount, 2);
    EXPECT_EQ(mod.order[0], 1);
    EXPECT_EQ(mod.order[1], 0);
    EXPECT_EQ(note(1, 0), 8 + 7);
    EXPECT_EQ(note(1, 64), 8 + 2);
    EXPECT_EQ(note(0, 63), 32 + 7);
}

TEST_F(Reader, FaTagsHaveFourMoreHeaderBytes) {
    for (const auto &[tag, channels] : {std::pair<std::string, int>{"FA04", 4}, {"FA06", 6}, {"FA08", 8}}) {
        reset();
        ModDescription module;
        module.tag = tag;
        // Read as a cell, these four bytes would be period 214 of sample 1, code 37.
        module.afterTag = {0x00, 0xD6, 0x10, 0x00};
        module.channels = channels;
        module.samples = {{100, 64}};
        // 428 is code 25, 856 code 13; a reader one cell off would find them a channel over.
        module.cells = {{0, 0, 1, 428, 1}, {0, 63, channels, 856, 1}};
        read(module, 1, static_cast<std::int8_t>(channels));
        EXPECT_EQ(mod.channels, channels) << tag;
        EXPECT_EQ(note(0, 0), 25) << tag;
        EXPECT_EQ(note(0, 64), NOTE_REST) << tag;
        EXPECT_EQ(note(0, 63), NOTE_REST) << tag;
        EXPECT_EQ(note(0, 127), 13) << tag;
    }
}

TEST_F(Reader, EveryCellAsTheConverterReadsIt) {
    // Every channel read whole gives, cell by cell, the codes of the converter's own reading of
    // that channel, in an ordinary layout and in pairs; and the stored bytes of each cell.
    ModDescription eight;
    eight.tag = "8CHN";
    eight.channels = 8;
    eight.samples = {{100, 64}, {100, 0}};
    eight.songLength = 2;
    eight.order = {1, 0};
    for (int channel = 1; channel <= 8; ++channel) {
        eight.cells.push_back({0, channel, channel, codePeriod(channel), 1});
        eight.cells.push_back({1, 2 * channel, channel, codePeriod(20 + channel), 1});
        eight.cells.push_back({1, 2 * channel + 1, channel, 0, 1});          // a hold
        eight.cells.push_back({1, 40 + channel, channel, codePeriod(9), 2});  // silent sample
    }
    for (const ModDescription &module : {eight, fltEight({0, 2}, 4)}) {
        const ModCells cells = readCells(module);
        for (std::int8_t channel = 1; channel <= 8; ++channel) {
            reset();
            read(module, channel);
            ASSERT_EQ(cells.codes.size(), mod.patternCount * 64u * 8u);
            for (int pattern = 0; pattern < mod.patternCount; ++pattern) {
                for (int row = 0; row < 64; ++row) {
                    ASSERT_EQ(cells.codes[(pattern * 64u + row) * 8u + channel - 1u], note(pattern, row))
                        << module.tag << " pattern " << pattern << " row " << row << " channel " << int(channel);
                }
            }
        }
    }
    // Row 2 of channel 1 in pattern 1 of the 8CHN module: period of code 21, sample 1.
    const ModCells cells = readCells(eight);
    const std::uint8_t *cell = &cells.stored[((64u + 2u) * 8u) * 4u];
    EXPECT_EQ(cellPeriod(cell), codePeriod(21));
    EXPECT_EQ(cellSample(cell), 1);
    EXPECT_EQ(cellSample(&cells.stored[((64u + 41u) * 8u) * 4u]), 2);
}

TEST_F(Reader, TitleAndSampleNamesAsStored) {
    ModDescription module = simpleModule();
    module.title = "Twenty bytes exactly";
    module.samples.resize(3, {100, 64});
    module.sampleNames = {"lead", std::string("b\xe4ss\tline\x01", 10), std::string(22, 'x')};
    Song text;
    text.title = "left over";
    text.instrumentNames.assign(40, std::string(30, 'U'));
    // Nothing of the header reading changes for the text.
    readCells(module, &text);
    EXPECT_EQ(text.title, "Twenty bytes exactly");
    ASSERT_EQ(text.instrumentNames.size(), 32u);
    EXPECT_EQ(text.instrumentNames[1], std::string("lead") + std::string(18, '\0'));
    EXPECT_EQ(text.instrumentNames[2], std::string("b\xe4ss\tline\x01", 10) + std::string(12, '\0'));
    EXPECT_EQ(text.instrumentNames[3], std::string(22, 'x'));
    // Sample 4 has a header of zero bytes; sample 0 has none at all.
    EXPECT_EQ(text.instrumentNames[4], std::string(22, '\0'));
    EXPECT_EQ(text.instrumentNames[0], std::string(22, '\0'));
}

}  // namespace

// The replacement pair of allocation functions, malloc and free underneath, which the compiler
// takes for a mismatch wherever it sees both.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void *operator new(std::size_t size) {
    if (!refuseAllocations) {
        if (void *memory = std::malloc(size == 0 ? 1 : size)) return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void *memory) noexcept { std::free(memory); }
void operator delete(void *memory, std::size_t) noexcept { std::free(memory); }
