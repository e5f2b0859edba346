#include "lib/mod/xmpfile.hpp"

#include <gtest/gtest.h>
#include <xmp.h>

#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "compositions.hpp"
#include "lib/mod/modfile.hpp"
#include "lib/input/module.hpp"
#include "support.hpp"

namespace {

// A module as libxmp keeps one, made in memory: instrument 1 plays sample 0 on every key but 70,
// which it maps to no sample, and key 61, which plays sample 1 two semitones higher; instrument
// 2 has no sample; instrument 3 plays sample 2, of volume 0; instrument 4 plays sample 3, of 3
// frames; instrument 5 plays sample 0 an octave lower (a transpose of -12, as an XM relative
// note or an S3M C4 speed of 4181 gives).
struct MemoryModule {
    MemoryModule() {
        samples.resize(4);
        samples[0].len = 1000;
        samples[1].len = 1000;
        samples[2].len = 1000;
        samples[3].len = 3;
        instruments.resize(5);
        subs.resize(5);
        subs[0] = {sub(0, 64, 0), sub(1, 64, 0)};
        subs[2] = {sub(2, 0, 0)};
        subs[3] = {sub(3, 64, 0)};
        subs[4] = {sub(0, 40, -12)};
        for (std::size_t i = 0; i < instruments.size(); ++i) {
            instruments[i].nsm = static_cast<int>(subs[i].size());
            instruments[i].sub = subs[i].empty() ? nullptr : subs[i].data();
        }
        instruments[0].map[70].ins = 0xFF;
        instruments[0].map[61].ins = 1;
        instruments[0].map[61].xpo = 2;
        module.ins = static_cast<int>(instruments.size());
        module.smp = static_cast<int>(samples.size());
        module.xxi = instruments.data();
        module.xxs = samples.data();
    }
    static xmp_subinstrument sub(int sid, int vol, int xpo) {
        xmp_subinstrument made{};
        made.sid = sid;
        made.vol = vol;
        made.xpo = xpo;
        return made;
    }
    xmp_module module{};
    std::vector<xmp_instrument> instruments;
    std::vector<std::vector<xmp_subinstrument>> subs;
    std::vector<xmp_sample> samples;
};

TEST(XmpCell, TheRuleOfACellForEveryFormat) {
    const MemoryModule memory;
    struct Case {
        const char *what;
        std::uint8_t note, instrument;  // libxmp's: note 1 + key (0 none), instrument from 1 (0 none)
        NoteCode code;
        std::int8_t reach;
    };
    // libxmp's key 60 is the note of period 428 in a .mod, velmora's code 25: key k is code k - 35.
    const Case cases[] = {
        {"a note", 61, 1, 25, 0},
        {"no instrument is a rest, as in a .mod", 61, 0, NOTE_REST, 0},
        {"nothing at all", 0, 0, NOTE_REST, 0},
        {"an instrument and no note holds", 0, 1, NOTE_HOLD, 0},
        {"key-off", XMP_KEY_OFF, 1, NOTE_REST, 0},
        {"note cut", XMP_KEY_CUT, 1, NOTE_REST, 0},
        {"note fade", XMP_KEY_FADE, 1, NOTE_REST, 0},
        {"an instrument the module does not have", 61, 6, NOTE_REST, 0},
        {"a key mapped to no sample", 71, 1, NOTE_REST, 0},
        {"a key mapped to another sample, two semitones up", 62, 1, 28, 0},  // key 61 + 2 = 63
        {"an instrument without samples", 61, 2, NOTE_REST, 0},
        {"nor does it hold", 0, 2, NOTE_REST, 0},
        {"a sample of volume 0", 61, 3, NOTE_REST, 0},
        {"nor does it hold", 0, 3, NOTE_REST, 0},
        {"a sample of 3 frames is a placeholder", 61, 4, NOTE_REST, 0},
        {"the sample's transpose", 61, 5, 13, 0},       // key 60 - 12 = 48
        {"the lowest c", 37, 1, 1, 0},                  // key 36
        {"the highest b", 96, 1, 60, 0},                // key 95
        {"below the five octaves", 36, 1, 1, -1},       // key 35
        {"moved below by the transpose", 48, 5, 1, -1}, // key 47 - 12 = 35
        {"above them", 97, 1, 60, 1},                   // key 96
        {"far above, past the key map", 166, 1, 60, 1}, // period 1 of a .mod gives note 166
    };
    for (const Case &c : cases) {
        xmp_event event{};
        event.note = c.note;
        event.ins = c.instrument;
        const XmpCell cell = xmpCell(memory.module, event);
        EXPECT_EQ(cell.code, c.code) << c.what;
        EXPECT_EQ(cell.source.reach, c.reach) << c.what;
        EXPECT_EQ(cell.source.instrument, c.instrument) << c.what;
    }
}

// A song of one channel as libxmp keeps it, over MemoryModule's instruments: patterns of the
// given rows, played in the order given.
struct MemorySong {
    MemorySong(const std::vector<int> &rows, const std::vector<int> &order) {
        for (const int count : rows) {
            patterns.emplace_back(static_cast<xmp_pattern *>(std::calloc(1, sizeof(xmp_pattern))), std::free);
            patterns.back()->rows = count;
            patterns.back()->index[0] = static_cast<int>(tracks.size());
            tracks.emplace_back(static_cast<xmp_track *>(std::calloc(1, sizeof(xmp_track) + sizeof(xmp_event) * static_cast<std::size_t>(count))),
                                std::free);
            tracks.back()->rows = count;
            patternPointers.push_back(patterns.back().get());
            trackPointers.push_back(tracks.back().get());
        }
        xmp_module &module = memory.module;
        module.chn = 1;
        module.pat = static_cast<int>(rows.size());
        module.trk = static_cast<int>(rows.size());
        module.xxp = patternPointers.data();
        module.xxt = trackPointers.data();
        module.len = static_cast<int>(order.size());
        for (std::size_t i = 0; i < order.size(); ++i) module.xxo[i] = static_cast<unsigned char>(order[i]);
    }
    void note(int pattern, int row, int libxmpNote) {
        tracks[static_cast<std::size_t>(pattern)]->event[row].note = static_cast<unsigned char>(libxmpNote);
        tracks[static_cast<std::size_t>(pattern)]->event[row].ins = 1;
    }
    MemoryModule memory;
    std::vector<std::unique_ptr<xmp_pattern, void (*)(void *)>> patterns;
    std::vector<std::unique_ptr<xmp_track, void (*)(void *)>> tracks;
    std::vector<xmp_pattern *> patternPointers;
    std::vector<xmp_track *> trackPointers;
};

// OctaMED's patterns run to 3200 rows; velmora's hold at most 256, so a longer one is played
// as pieces of 256 in a row, each position of it as many positions.
TEST(XmpSong, APatternOfMoreThan256RowsIsPlayedInPiecesOf256) {
    MemorySong song({600, 3}, {1, 0, 0});
    song.note(0, 0, 61);    // piece 1, row 0: the middle c, code 25
    song.note(0, 256, 63);  // piece 2, row 0: code 27 (key 61, which instrument 1 moves, left out)
    song.note(0, 599, 64);  // piece 3, its last row, 599 - 512 = 87: code 28
    Song read;
    ASSERT_FALSE(readXmpSong(song.memory.module, 1, -1, false, read));
    // Pattern 1 first, as the song plays it, then the three pieces of pattern 0, twice.
    ASSERT_EQ(read.positions, (std::vector<std::uint8_t>{0, 1, 2, 3, 1, 2, 3}));
    ASSERT_EQ(read.patterns.size(), 4u);
    EXPECT_EQ(read.patterns[0].rows, 3);
    EXPECT_EQ(read.patterns[1].rows, 256);
    EXPECT_EQ(read.patterns[2].rows, 256);
    EXPECT_EQ(read.patterns[3].rows, 88);
    EXPECT_EQ(read.patterns[1].notes[0], 25);
    EXPECT_EQ(read.patterns[2].notes[0], 27);
    EXPECT_EQ(read.patterns[3].notes[87], 28);
    EXPECT_EQ(read.patterns[3].notes[86], NOTE_REST);
}

TEST(XmpSong, ASongBeyond256PatternsOrPositionsIsRefused) {
    const std::string tooManyPatterns = "The song has more patterns than velmora can hold (256).";
    const std::string tooLong = "The song is longer than velmora can hold (256 positions).";
    auto each = [](int count) {
        std::vector<int> numbers;
        for (int i = 0; i < count; ++i) numbers.push_back(i);
        return numbers;
    };
    struct Case {
        const char *what;
        std::vector<int> rows, order;
        std::string failure;  // empty: read
    };
    const Case cases[] = {
        {"256 patterns", std::vector<int>(256, 1), each(256), ""},
        {"255 patterns and one of two pieces", [] { std::vector<int> r(255, 1); r.push_back(257); return r; }(), each(256),
         tooManyPatterns},
        {"256 positions", {1}, std::vector<int>(256, 0), ""},
        {"128 positions of two pieces", {512}, std::vector<int>(128, 0), ""},
        {"129 positions of two pieces", {512}, std::vector<int>(129, 0), tooLong},
    };
    for (const Case &c : cases) {
        MemorySong song(c.rows, c.order);
        Song read;
        const Failure failure = readXmpSong(song.memory.module, 1, -1, false, read);
        EXPECT_EQ(failure ? std::string(failure.message()) : std::string(), c.failure) << c.what;
    }
}

// The song of a module read by velmora's .mod reader, and the same file read through libxmp.
void expectSameSong(const std::string &path, const std::string &what) {
    Song native;
    ASSERT_FALSE(readWholeSong(path.c_str(), native)) << what;
    ASSERT_TRUE(native.format.empty()) << what << ": not read by velmora's own reader";
    XmpModule module;
    ASSERT_FALSE(module.load(path.c_str(), "test")) << what;
    Song through;
    ASSERT_FALSE(readXmpSong(module, 0, -1, true, through)) << what;

    ASSERT_EQ(through.channels, native.channels) << what;
    // libxmp keeps one copy of each pattern the song plays, in the order of first play; velmora's
    // reader every stored pattern by number: the rows each position plays must agree.
    ASSERT_EQ(through.positions.size(), native.positions.size()) << what;
    for (std::size_t position = 0; position < native.positions.size(); ++position) {
        const Pattern &a = native.patterns[native.positions[position]];
        const Pattern &b = through.patterns[through.positions[position]];
        ASSERT_EQ(b.rows, a.rows) << what;
        for (std::size_t i = 0; i < a.notes.size(); ++i) {
            ASSERT_EQ(int(b.notes[i]), int(a.notes[i]))
                << what << ", position " << position << ", channel " << i / 64 + 1 << ", row " << i % 64;
            ASSERT_EQ(b.sources[i].reach, a.sources[i].reach) << what << ", position " << position << ", cell " << i;
        }
    }
}

TEST(XmpMapping, TheTestsModulesAndTheDemoReadThroughLibxmpGiveVelmorasCodes) {
    const std::pair<const char *, ModDescription> modules[] = {
        {"simple", simpleModule()}, {"demo", demoModule()}, {"typical", typicalModule()}, {"largest", largestModule()},
    };
    for (const auto &[name, description] : modules) {
        expectSameSong(writeModule(std::string(name) + ".mod", description), name);
    }
    expectSameSong(VELMORA_SOURCE_DIR "/examples/demo.mod", "examples/demo.mod");
}

// Every period that velmora's scale holds is a note of libxmp's own, so a module of a tracker,
// which writes those periods only, reads alike. Between them velmora takes the arithmetic
// midpoint of two neighbours for the boundary, libxmp the nearest semitone on a log scale, which
// lies a little lower; a period between the two boundaries reads one semitone apart.
TEST(XmpMapping, EveryPeriodOfTheScaleReadsAlikeAndTheRestWithinASemitone) {
    std::vector<std::uint16_t> periods;
    for (int period = 1; period < 4096; ++period) periods.push_back(static_cast<std::uint16_t>(period));
    // 4095 periods, 64 rows a pattern, 4 channels: 16 patterns.
    ModDescription module = simpleModule();
    module.samples = {{1000, 64, true}};
    module.songLength = 16;
    module.order.clear();
    for (int pattern = 0; pattern < 16; ++pattern) module.order.push_back(static_cast<std::uint8_t>(pattern));
    module.cells.clear();
    for (std::size_t i = 0; i < periods.size(); ++i) {
        module.cells.push_back({static_cast<int>(i / 256), static_cast<int>(i / 4 % 64), static_cast<int>(i % 4 + 1),
                                periods[i], 1});
    }
    const std::string path = writeModule("periods.mod", module);
    Song native;
    ASSERT_FALSE(readWholeSong(path.c_str(), native));
    XmpModule file;
    ASSERT_FALSE(file.load(path.c_str(), "test"));
    Song through;
    ASSERT_FALSE(readXmpSong(file, 0, -1, true, through));

    int differing = 0;
    for (std::size_t i = 0; i < periods.size(); ++i) {
        const auto pattern = i / 256;
        const auto cell = (i % 4) * 64 + i / 4 % 64;
        const int a = native.patterns[native.positions[pattern]].notes[cell];
        const int b = through.patterns[through.positions[pattern]].notes[cell];
        if (a != b) ++differing;
        if (codePeriod(a) == periods[i]) {
            EXPECT_EQ(b, a) << "period " << periods[i];
        } else if (periods[i] == 8) {
            // Far above what any tracker writes: libxmp takes period p for note
            // 12 log2(13696 / p) + 1 rounded, which for 8 is 130, its own value for a note cut.
            EXPECT_EQ(b, NOTE_REST);
        } else {
            EXPECT_LE(std::abs(b - a), 1) << "period " << periods[i];
        }
    }
    // The two boundaries lie less than one period apart (for 1712 and 1616: 1664 and the
    // geometric mean 1663.3), so at most one period of each of the 59 boundaries reads apart,
    // and period 8.
    EXPECT_LE(differing, 60);
    std::printf("periods read a semitone apart through libxmp: %d of 4095\n", differing);
}

}  // namespace
