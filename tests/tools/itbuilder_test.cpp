// The IT writer held to the format by libxmp's own reading of its files.
//
// How libxmp numbers an IT note: the note byte 0 to 119 (C-0 to B-9) becomes byte + 1, so C-0
// is note 1 and the middle C, C-5 (60), note 61, the same number as an S3M C-4; B-9 is 120.
// 255 (note off) becomes XMP_KEY_OFF, 254 (note cut) XMP_KEY_CUT, and every other byte above
// 119, the note fades, XMP_KEY_FADE. A volume v from 0 to 64 comes out as v + 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "itbuilder.hpp"
#include "support.hpp"
#include "tools/xmpmodule.hpp"

namespace {

// libxmp's effect numbers (its effects.h) for the commands the cells below use.
constexpr std::uint8_t XMP_FX_JUMP = 0x0b;       // B, jump to order: its parameter as it is
constexpr std::uint8_t XMP_FX_IT_BREAK = 0x8e;   // C, break to row, hexadecimal
constexpr std::uint8_t XMP_FX_S3M_SPEED = 0xa3;  // A, set speed

struct CellCase {
    ItCell cell;
    std::uint8_t note, instrument, volume, effect, parameter;  // the event libxmp gives
};

// Every kind of cell, on the first and last rows of patterns of 32, 128 and 200 rows.
const CellCase CELLS[] = {
    {{0, 0, 1, itNote("C-5"), 1, 64}, 61, 1, 65, 0, 0},                   // middle C at full volume
    {{0, 0, 2, itNote("C-0"), 2}, 1, 2, 0, 0, 0},                         // the lowest note
    {{0, 1, 1, itNote("B-9"), 1, 0}, 120, 1, 1, 0, 0},                    // the highest, volume 0
    {{0, 2, 3, itNote("A#2"), 1}, 24 + 10 + 1, 1, 0, 0, 0},
    {{0, 3, 1, IT_NOTE_OFF}, XMP_KEY_OFF, 0, 0, 0, 0},                    // "==="
    {{0, 4, 1, IT_NOTE_CUT}, XMP_KEY_CUT, 0, 0, 0, 0},                    // "^^^"
    {{0, 5, 1, IT_NOTE_FADE}, XMP_KEY_FADE, 0, 0, 0, 0},                  // "~~~", 246
    {{0, 6, 1, 253}, XMP_KEY_FADE, 0, 0, 0, 0},                           // the highest fade
    {{0, 7, 1, 120}, XMP_KEY_FADE, 0, 0, 0, 0},                           // the lowest fade
    {{0, 8, 2, std::nullopt, 2}, 0, 2, 0, 0, 0},                          // an instrument alone
    {{0, 9, 3, std::nullopt, 0, 32}, 0, 0, 33, 0, 0},                     // a volume alone
    {{0, 10, 1, std::nullopt, 0, std::nullopt, 'A', 3}, 0, 0, 0, XMP_FX_S3M_SPEED, 3},
    {{0, 31, 5, itNote("G-6"), 2, 10, 'C', 0x12}, 72 + 7 + 1, 2, 11, XMP_FX_IT_BREAK, 0x12},
    {{1, 0, 5, itNote("D-4"), 1}, 48 + 2 + 1, 1, 0, 0, 0},
    {{1, 127, 1, std::nullopt, 0, std::nullopt, 'B', 4}, 0, 0, 0, XMP_FX_JUMP, 4},
    {{2, 199, 4, itNote("E-3"), 1}, 36 + 4 + 1, 1, 0, 0, 0},
};

// Three patterns of 32, 128 and 200 rows played with a skip and an end marker among them, in a
// module of 8 channels of which the cells use the first 5.
ItDescription song() {
    ItDescription song;
    song.title = "velmora it";
    song.channels = 8;
    song.order = {0, IT_ORDER_SKIP, 1, IT_ORDER_END, 2};
    song.patterns = {{32}, {128}, {200}};
    for (const CellCase &c : CELLS) song.cells.push_back(c.cell);
    song.instruments = {{"lead", itKeyMap(1)}, {"bass", itKeyMap(2)}};
    song.samples = {{"square", 64, 8363, 40}, {"quiet", 0, 8363, 24}};
    song.speed = 4;
    song.tempo = 140;
    return song;
}

TEST(ItBuilder, LibxmpReadsTheHeaderTheOrderListAndEveryCell) {
    const XmpModule loaded(buildIt(song()));
    ASSERT_EQ(loaded.status(), 0);
    const xmp_module &mod = loaded.module();
    // Made with and compatible with 2.14: libxmp names both.
    EXPECT_STREQ(mod.type, "Impulse Tracker 2.14 IT 2.14");
    EXPECT_STREQ(mod.name, "velmora it");
    // libxmp counts the channels up to the last one a pattern has data for, not those the
    // header enables.
    EXPECT_EQ(mod.chn, 5);
    // The disabled ones, 9 to 64, libxmp keeps as muted.
    for (int channel = 0; channel < 64; ++channel) {
        EXPECT_EQ((mod.xxc[channel].flg & XMP_CHANNEL_MUTE) != 0, channel >= 8) << "channel " << channel + 1;
    }
    EXPECT_EQ(mod.spd, 4);
    EXPECT_EQ(mod.bpm, 140);
    // The order list as stored, markers and all: libxmp keeps 254 and 255 in it (its player
    // passes over 254 and stops at 255) and counts them in the length.
    const std::vector<int> order = {0, 254, 1, 255, 2};
    EXPECT_EQ(mod.len, 5);
    EXPECT_EQ(std::vector<int>(mod.xxo, mod.xxo + std::min(mod.len, 5)), order);
    // Every pattern stored is kept, the one after the end marker too.
    ASSERT_EQ(mod.pat, 3);
    const int rows[] = {32, 128, 200};

    std::map<std::tuple<int, int, int>, const CellCase *> expected;
    for (const CellCase &c : CELLS) expected[{c.cell.pattern, c.cell.row, c.cell.channel - 1}] = &c;
    for (int pattern = 0; pattern < mod.pat; ++pattern) {
        ASSERT_EQ(mod.xxp[pattern]->rows, rows[pattern]);
        for (int row = 0; row < rows[pattern]; ++row) {
            for (int channel = 0; channel < mod.chn; ++channel) {
                const xmp_event &e = loaded.event(pattern, row, channel);
                const auto found = expected.find({pattern, row, channel});
                const CellCase none{};
                const CellCase &c = found == expected.end() ? none : *found->second;
                const std::string where = "pattern " + std::to_string(pattern) + " row " + std::to_string(row) +
                                          " channel " + std::to_string(channel + 1);
                EXPECT_EQ(e.note, c.note) << where;
                EXPECT_EQ(e.ins, c.instrument) << where;
                EXPECT_EQ(e.vol, c.volume) << where;
                EXPECT_EQ(e.fxt, c.effect) << where;
                EXPECT_EQ(e.fxp, c.parameter) << where;
                EXPECT_EQ(e.f2t, 0) << where;
            }
        }
    }
}

// libxmp gives an instrument one sub-instrument per sample its keys play, numbered in the
// order the keys C-0 to B-9 first name them, and maps each key to one (map[].ins, 0xFF for a
// key with no sample) and to the difference of the note it plays from the key (map[].xpo).
TEST(ItBuilder, LibxmpReadsTheInstrumentsKeyMaps) {
    ItDescription description = song();
    ItInstrument &lead = description.instruments[0];
    lead.keys[0].sample = 0;                                   // C-0 silent
    lead.keys[itNote("C-5")] = {itNote("C-6"), 2};             // the middle C an octave up, on sample 2
    lead.keys[itNote("D-5")] = {itNote("C-5"), 1};             // D-5 plays C-5
    lead.keys[itNote("B-9")] = {itNote("C-0"), 1};             // B-9 plays C-0
    description.instruments.push_back({"nothing"});           // every key on no sample
    const XmpModule loaded(buildIt(description));
    ASSERT_EQ(loaded.status(), 0);
    const xmp_module &mod = loaded.module();
    ASSERT_EQ(mod.ins, 3);
    EXPECT_STREQ(mod.xxi[0].name, "lead");
    EXPECT_STREQ(mod.xxi[1].name, "bass");
    EXPECT_STREQ(mod.xxi[2].name, "nothing");
    // In instrument mode the sample names are the samples' own.
    EXPECT_STREQ(mod.xxs[0].name, "square");
    EXPECT_STREQ(mod.xxs[1].name, "quiet");

    struct Case {
        int instrument;  // from 0
        int key;
        int sub;         // the sub-instrument, 0xFF = none
        int transpose;   // semitones
    };
    const Case cases[] = {
        {0, 0, 0xFF, 0},
        {0, 1, 0, 0},                  // the first key that names a sample: sample 1 is sub 0
        {0, itNote("B-4"), 0, 0},
        {0, itNote("C-5"), 1, 12},     // sample 2 is the second the keys name
        {0, itNote("D-5"), 0, -2},
        {0, itNote("B-9"), 0, -119},
        {1, 0, 0, 0},                  // bass: sample 2 on every key, its only sub
        {1, 119, 0, 0},
        {2, 0, 0xFF, 0},
        {2, 119, 0xFF, 0},
    };
    for (const Case &c : cases) {
        const std::string where = "instrument " + std::to_string(c.instrument + 1) + " key " + std::to_string(c.key);
        EXPECT_EQ(mod.xxi[c.instrument].map[c.key].ins, c.sub) << where;
        EXPECT_EQ(mod.xxi[c.instrument].map[c.key].xpo, c.transpose) << where;
    }
    ASSERT_EQ(mod.xxi[0].nsm, 2);
    EXPECT_EQ(mod.xxi[0].sub[0].sid, 0);
    EXPECT_EQ(mod.xxi[0].sub[1].sid, 1);
    ASSERT_EQ(mod.xxi[1].nsm, 1);
    EXPECT_EQ(mod.xxi[1].sub[0].sid, 1);
    EXPECT_EQ(mod.xxi[2].nsm, 0);
}

// The samples' default volume, C5 speed and length, as libxmp gives them to the sub-instrument
// that plays them, in sample mode (an instrument made of each sample, named after it) and in
// instrument mode (here one instrument per sample, every key on it).
TEST(ItBuilder, LibxmpReadsTheSamplesInBothModes) {
    struct Case {
        ItSample sample;
        int samples;     // sub-instruments of its instrument in sample mode: 0 without data
        int transpose;   // libxmp's sub[0].xpo, semitones
        int finetune;    // libxmp's sub[0].fin, 128ths of a semitone
    };
    // libxmp turns the C5 speed into c = (int)(1536 * log2(c5speed / 8363)), 1536 being 12
    // semitones of 128 steps, then xpo = c / 128 and fin = c % 128, both rounded toward 0.
    const Case cases[] = {
        {{"normal", 64, 8363, 64, 0, 64, true}, 1, 0, 0},  // c = 0
        {{"silent", 0, 22050, 48}, 1, 16, 100},            // c = 2148.38: 16 semitones and 100
        {{"half down", 33, 4061, 32}, 1, -12, -64},        // c = -1600.80, cut toward 0 to -1600
        {{"no data", 50, 8363, 0}, 0, 0, 0},
    };
    for (const bool instrumentMode : {false, true}) {
        ItDescription description = song();
        description.instrumentMode = instrumentMode;
        description.instruments.clear();
        description.samples.clear();
        for (const Case &c : cases) {
            description.samples.push_back(c.sample);
            if (instrumentMode) {
                description.instruments.push_back(
                    {"plays " + c.sample.name, itKeyMap(static_cast<std::uint8_t>(description.samples.size()))});
            }
        }
        const XmpModule loaded(buildIt(description));
        ASSERT_EQ(loaded.status(), 0);
        const xmp_module &mod = loaded.module();
        ASSERT_EQ(mod.ins, 4);
        ASSERT_EQ(mod.smp, 4);
        for (int i = 0; i < 4; ++i) {
            const Case &c = cases[i];
            const std::string where = c.sample.name + (instrumentMode ? " in instrument mode" : " in sample mode");
            const xmp_instrument &instrument = mod.xxi[i];
            EXPECT_EQ(instrument.name, instrumentMode ? "plays " + c.sample.name : c.sample.name) << where;
            // An instrument keeps a sub-instrument for a sample with no data only in
            // instrument mode, where its keys name it.
            EXPECT_EQ(instrument.nsm, instrumentMode ? 1 : c.samples) << where;
            EXPECT_EQ(instrument.sub[0].sid, i) << where;
            EXPECT_EQ(instrument.sub[0].vol, c.sample.volume) << where;
            EXPECT_EQ(instrument.sub[0].xpo, c.transpose) << where;
            EXPECT_EQ(instrument.sub[0].fin, c.finetune) << where;
            EXPECT_EQ(mod.xxs[i].len, static_cast<int>(c.sample.length)) << where;
            EXPECT_EQ((mod.xxs[i].flg & XMP_SAMPLE_LOOP) != 0, c.sample.looped) << where;
        }
        // The data as written: a square wave, 64 up and 64 down in 16 samples each.
        ASSERT_NE(mod.xxs[0].data, nullptr);
        for (int n = 0; n < 64; ++n) {
            EXPECT_EQ(static_cast<int>(static_cast<std::int8_t>(mod.xxs[0].data[n])), n % 32 < 16 ? 64 : -64) << n;
        }
    }
}

// What libxmp must read whole of an IT file, found from the format as an independent reader of
// the file: the header and the order list, every instrument (the 550 bytes before its 4
// reserved ones), every sample header (80 bytes) and every pattern to the end of its last row.
// Each pattern's length field is checked on the way.
std::size_t endOfWhatLibxmpReadsWhole(const std::vector<std::uint8_t> &bytes) {
    const auto u16 = [&](std::size_t at) { return static_cast<std::size_t>(bytes.at(at) | bytes.at(at + 1) << 8); };
    const auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    const std::size_t orders = u16(32), instruments = u16(34), samples = u16(36), patterns = u16(38);
    const std::size_t offsets = 192 + orders;
    std::size_t end = offsets + 4 * (instruments + samples + patterns);
    for (std::size_t i = 0; i < instruments; ++i) end = std::max(end, u32(offsets + 4 * i) + 550);
    for (std::size_t i = 0; i < samples; ++i) end = std::max(end, u32(offsets + 4 * (instruments + i)) + 80);
    for (std::size_t i = 0; i < patterns; ++i) {
        const std::size_t start = u32(offsets + 4 * (instruments + samples + i));
        const std::size_t rows = u16(start + 2);
        std::uint8_t mask[64] = {};
        std::size_t at = start + 8;
        for (std::size_t row = 0; row < rows; ++row) {
            for (std::uint8_t channel = bytes.at(at++); channel != 0; channel = bytes.at(at++)) {
                if (channel & 128) mask[(channel - 1) & 63] = bytes.at(at++);
                const std::uint8_t m = mask[(channel - 1) & 63];
                at += (m & 1 ? 1 : 0) + (m & 2 ? 1 : 0) + (m & 4 ? 1 : 0) + (m & 8 ? 2 : 0);
            }
        }
        EXPECT_EQ(u16(start), at - start - 8) << "the length of pattern " << i << " counts its packed rows";
        end = std::max(end, at);
    }
    return end;
}

// libxmp fails a file cut short anywhere before the end of the last header or pattern, while its
// test of the format, which looks only at "IMPM", takes every cut from 4 bytes on in memory;
// xmp_test_module, given the file's path, refuses every file under 256 bytes before it looks.
// A cut in the sample data loads: libxmp keeps what is there of a sample that runs past the
// end, and the header's length, with no data, of one that starts past it.
TEST(ItBuilder, EveryCutOfTheFileAsLibxmpTakesIt) {
    for (const bool instrumentMode : {true, false}) {
        ItDescription description = song();
        description.instrumentMode = instrumentMode;
        if (!instrumentMode) description.instruments.clear();
        const std::vector<std::uint8_t> bytes = buildIt(description);
        const std::size_t whole = endOfWhatLibxmpReadsWhole(bytes);
        const std::size_t dataStart = bytes.size() - 40 - 24;  // "quiet"'s data right after "square"'s
        ASSERT_EQ(whole, dataStart);
        int mismatches = 0;
        for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
            const std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
            xmp_test_info info;
            const int test = cut == 0 ? -XMP_ERROR_FORMAT
                                      : xmp_test_module_from_memory(part.data(), static_cast<long>(cut), &info);
            const int testOfFile = xmp_test_module(writeBytes("cut.it", part).c_str(), nullptr);
            const XmpModule loaded(part);
            const bool recognised = cut >= 4;
            const bool loads = cut >= whole;
            bool right = (test == 0) == recognised && (testOfFile == 0) == (cut >= 256) &&
                         (loaded.status() == 0) == loads;
            if (recognised && test == 0) right = right && std::string(info.type) == "Impulse Tracker";
            if (loads && loaded.status() == 0) {
                const auto kept = [&](std::size_t start, int length) {
                    return cut <= start ? length : std::min(length, static_cast<int>(cut - start));
                };
                right = right && loaded.module().xxs[0].len == kept(dataStart, 40) &&
                        loaded.module().xxs[1].len == kept(dataStart + 40, 24);
            }
            if (!right && mismatches++ < 5) {
                ADD_FAILURE() << (instrumentMode ? "instrument" : "sample") << " mode, cut at " << cut << ": test "
                              << test << ", of the file " << testOfFile << ", load " << loaded.status();
            }
        }
        EXPECT_EQ(mismatches, 0) << (instrumentMode ? "instrument mode" : "sample mode");
    }
}

}  // namespace
