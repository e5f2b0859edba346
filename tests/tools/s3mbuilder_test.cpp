// The S3M writer held to the format by libxmp's own reading of its files.
//
// How libxmp numbers an S3M note: the note byte holds the octave in its high nibble and the
// semitone in its low one, and libxmp makes it 13 + 12 * octave + semitone. So C-0 is note 13,
// the middle C, C-4 (0x40), is note 61, and B-7 (0x7B) note 108. The byte 254 ("^^", the note
// cut of ST3) comes out as XMP_KEY_OFF, not XMP_KEY_CUT, and 255 (no note) as 0. A volume v
// comes out as v + 1, so that 0 stays "no volume".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "s3mbuilder.hpp"
#include "support.hpp"
#include "tools/xmpmodule.hpp"

namespace {

// libxmp's effect numbers (its effects.h) for the commands the cells below use.
constexpr std::uint8_t XMP_FX_JUMP = 0x0b;       // B, jump to order: its parameter as it is
constexpr std::uint8_t XMP_FX_BREAK = 0x0d;      // C, break to row: its parameter as it is
constexpr std::uint8_t XMP_FX_S3M_SPEED = 0xa3;  // A, set speed

struct CellCase {
    S3mCell cell;
    std::uint8_t note, instrument, volume, effect, parameter;  // the event libxmp gives
};

// Every kind of cell, on the first and last rows and channels that libxmp keeps.
const CellCase CELLS[] = {
    {{0, 0, 1, s3mNote("C-4"), 1, 64}, 61, 1, 65, 0, 0},                     // middle C at full volume
    {{0, 0, 2, s3mNote("C-0"), 2}, 13, 2, 0, 0, 0},                          // the lowest note
    {{0, 1, 1, s3mNote("B-7"), 1, 0}, 108, 1, 1, 0, 0},                      // the highest, volume 0
    {{0, 2, 3, s3mNote("A#2"), 1}, 13 + 24 + 10, 1, 0, 0, 0},
    {{0, 3, 1, S3M_NOTE_CUT}, XMP_KEY_OFF, 0, 0, 0, 0},                      // "^^"
    {{0, 4, 2, S3M_NO_NOTE, 2}, 0, 2, 0, 0, 0},                              // an instrument alone
    {{0, 5, 3, S3M_NO_NOTE, 0, 32}, 0, 0, 33, 0, 0},                         // a volume alone
    {{0, 6, 1, S3M_NO_NOTE, 0, std::nullopt, 'A', 3}, 0, 0, 0, XMP_FX_S3M_SPEED, 3},
    {{0, 63, 5, s3mNote("G-5"), 2, 10, 'C', 0x12}, 13 + 60 + 7, 2, 11, XMP_FX_BREAK, 0x12},
    {{1, 0, 5, s3mNote("D-3"), 1}, 13 + 36 + 2, 1, 0, 0, 0},
    {{1, 63, 1, S3M_NO_NOTE, 0, std::nullopt, 'B', 4}, 0, 0, 0, XMP_FX_JUMP, 4},
};

// Two patterns played with a skip and an end marker between them, a third stored but never
// played; channel 4 is missing between L1 R1 L2 and R2; the instruments of the sample table.
S3mDescription song() {
    S3mDescription song;
    song.title = "velmora s3m";
    song.channelSettings = {0, 8, 1, S3M_CHANNEL_UNUSED, 9};
    song.order = {0, S3M_ORDER_SKIP, 1, S3M_ORDER_END, 0};
    song.patternCount = 3;
    for (const CellCase &c : CELLS) song.cells.push_back(c.cell);
    song.cells.push_back({2, 10, 1, s3mNote("C-4"), 1});
    song.speed = 4;
    song.tempo = 140;
    return song;
}

TEST(S3mBuilder, LibxmpReadsTheHeaderTheOrderListAndEveryCell) {
    const XmpModule loaded(buildS3m(song()));
    ASSERT_EQ(loaded.status(), 0);
    const xmp_module &mod = loaded.module();
    // Stamped 0x1320: libxmp names the tracker from the version, 3.20.
    EXPECT_STREQ(mod.type, "Scream Tracker 3.20 S3M");
    EXPECT_STREQ(mod.name, "velmora s3m");
    // libxmp counts the channels up to the last that is there, the missing fourth included.
    EXPECT_EQ(mod.chn, 5);
    // In a stereo module libxmp pans the left channels (settings 0 to 7) to 0x30, the right
    // ones (8 to 15) to 0xC0; channel 4, missing, it leaves alone.
    const int pans[] = {0x30, 0xC0, 0x30, -1, 0xC0};
    for (int channel = 0; channel < 5; ++channel) {
        if (pans[channel] >= 0) {
            EXPECT_EQ(mod.xxc[channel].pan, pans[channel]) << "channel " << channel + 1;
        }
    }
    EXPECT_EQ(mod.spd, 4);
    EXPECT_EQ(mod.bpm, 140);
    // The five orders stored as six, ST3's even count, with an end marker; libxmp keeps the
    // markers in its order list (its player passes over 254 and stops at 255) and so counts
    // them in the length.
    const std::vector<int> order = {0, 254, 1, 255, 0, 255};
    EXPECT_EQ(mod.len, 6);
    EXPECT_EQ(std::vector<int>(mod.xxo, mod.xxo + std::min(mod.len, 6)), order);
    // libxmp keeps the patterns up to the highest the order list plays: the third is dropped.
    ASSERT_EQ(mod.pat, 2);

    std::map<std::tuple<int, int, int>, const CellCase *> expected;
    for (const CellCase &c : CELLS) expected[{c.cell.pattern, c.cell.row, c.cell.channel - 1}] = &c;
    for (int pattern = 0; pattern < mod.pat; ++pattern) {
        ASSERT_EQ(mod.xxp[pattern]->rows, 64);
        for (int row = 0; row < 64; ++row) {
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

TEST(S3mBuilder, LibxmpReadsEveryInstrumentSlot) {
    struct Case {
        S3mSample sample;
        int samples;      // sub-instruments libxmp gives it: 0 for a slot with no sample
        int transpose;    // libxmp's sub[0].xpo, semitones
        int finetune;     // libxmp's sub[0].fin, 128ths of a semitone
        int length;       // libxmp's sample length in bytes
        bool looped;
    };
    // libxmp turns C2SPD into c = (int)(1536 * log2(c2spd / 8363)), 1536 being 12 semitones of
    // 128 steps, then xpo = c / 128 and fin = c % 128, both rounded toward 0.
    const Case cases[] = {
        // 8363 is the normal pitch: c = 0.
        {{"square", 64, 8363, 64, 0, 64, true}, 1, 0, 0, 64, true},
        // Default volume 0 is kept. 16730 is a hair above the octave 16726: c = 1536.53.
        {{"silent", 0, 16730, 48}, 1, 12, 0, 48, false},
        // 17220: c = 1600.50, an octave and half a semitone up.
        {{"half up", 33, 17220, 32, 8, 24, true}, 1, 12, 64, 32, true},
        // 4061: c = -1600.80, cut toward 0 to -1600, so -12 and -64, not -13 and +64.
        {{"half down", 64, 4061, 16}, 1, -12, -64, 16, false},
        // Type 0: an empty slot keeps its name.
        {{"empty", 64, 8363, 0, 0, 0, false, false}, 0, 0, 0, 0, false},
        // Type 1 of length 0: a sample header with nothing in it.
        {{"no data", 50, 8363, 0}, 0, 0, 0, 0, false},
    };
    S3mDescription description = song();
    for (const Case &c : cases) description.samples.push_back(c.sample);
    const XmpModule loaded(buildS3m(description));
    ASSERT_EQ(loaded.status(), 0);
    const xmp_module &mod = loaded.module();
    ASSERT_EQ(mod.ins, 6);
    ASSERT_EQ(mod.smp, 6);
    for (int i = 0; i < 6; ++i) {
        const Case &c = cases[i];
        const xmp_instrument &instrument = mod.xxi[i];
        EXPECT_EQ(instrument.name, c.sample.name);
        EXPECT_EQ(instrument.nsm, c.samples) << c.sample.name;
        // Every S3M instrument plays its own sample, as libxmp keeps it in sub[0].
        EXPECT_EQ(instrument.sub[0].sid, i) << c.sample.name;
        EXPECT_EQ(instrument.sub[0].vol, c.sample.present ? c.sample.volume : 0) << c.sample.name;
        EXPECT_EQ(instrument.sub[0].xpo, c.transpose) << c.sample.name;
        EXPECT_EQ(instrument.sub[0].fin, c.finetune) << c.sample.name;
        EXPECT_EQ(mod.xxs[i].len, c.length) << c.sample.name;
        EXPECT_EQ((mod.xxs[i].flg & XMP_SAMPLE_LOOP) != 0, c.looped) << c.sample.name;
        if (c.looped) {
            EXPECT_EQ(mod.xxs[i].lps, static_cast<int>(c.sample.loopStart)) << c.sample.name;
            EXPECT_EQ(mod.xxs[i].lpe, static_cast<int>(c.sample.loopEnd)) << c.sample.name;
        }
    }
    // The data as written: a square wave, unsigned in the file and signed in libxmp, 64 up and
    // 64 down in 16 bytes each.
    ASSERT_NE(mod.xxs[0].data, nullptr);
    for (int n = 0; n < 64; ++n) {
        EXPECT_EQ(static_cast<int>(static_cast<std::int8_t>(mod.xxs[0].data[n])), n % 32 < 16 ? 64 : -64) << n;
    }
}

// What libxmp must read whole of an S3M file, found from the format as an independent reader
// of the file: the header and the order list, every instrument header (80 bytes) and every
// pattern up to the highest the order list plays (libxmp reads no other) to the end of its 64th
// row. The length field of each pattern is checked on the way.
std::size_t endOfWhatLibxmpReadsWhole(const std::vector<std::uint8_t> &bytes) {
    const auto u16 = [&](std::size_t at) { return static_cast<std::size_t>(bytes.at(at) | bytes.at(at + 1) << 8); };
    const std::size_t orders = u16(32), instruments = u16(34);
    std::size_t patterns = 0;
    for (std::size_t i = 0; i < orders; ++i) {
        if (bytes.at(96 + i) < S3M_ORDER_SKIP) patterns = std::max(patterns, bytes.at(96 + i) + std::size_t{1});
    }
    patterns = std::min(patterns, u16(36));
    std::size_t end = 96 + orders;
    for (std::size_t i = 0; i < instruments; ++i) end = std::max(end, 16 * u16(96 + orders + 2 * i) + 80);
    for (std::size_t i = 0; i < patterns; ++i) {
        const std::size_t start = 16 * u16(96 + orders + 2 * instruments + 2 * i);
        std::size_t at = start + 2;
        for (int row = 0; row < 64; ++row) {
            for (std::uint8_t what = bytes.at(at++); what != 0; what = bytes.at(at++)) {
                at += (what & 32 ? 2 : 0) + (what & 64 ? 1 : 0) + (what & 128 ? 2 : 0);
            }
        }
        EXPECT_EQ(u16(start), at - start) << "the length of pattern " << i << " counts its own two bytes";
        end = std::max(end, at);
    }
    return end;
}

// libxmp fails a file cut short anywhere before the end of the last header or played pattern,
// while its test of the format, which looks only at "SCRM" at 44 and the file type 16 at 29,
// takes every cut from 48 bytes on in memory; xmp_test_module, given the file's path, refuses
// every file under 256 bytes before it looks. A cut in the pattern that is never played or in
// the sample data loads: libxmp keeps what is there of a sample that runs past the end, and the
// header's length, with no data, of one that starts past it.
TEST(S3mBuilder, EveryCutOfTheFileAsLibxmpTakesIt) {
    S3mDescription description = song();
    description.samples = {{"first", 64, 8363, 40}, {"second", 64, 8363, 24}};
    const std::vector<std::uint8_t> bytes = buildS3m(description);
    const std::size_t whole = endOfWhatLibxmpReadsWhole(bytes);
    const std::size_t dataStart = bytes.size() - 24 - 48;  // "second"'s data follows "first"'s on a paragraph
    ASSERT_EQ(bytes.size(), dataStart + 48 + 24);
    ASSERT_LT(whole, dataStart);
    int mismatches = 0;
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        const std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        xmp_test_info info;
        const int test = cut == 0 ? -XMP_ERROR_FORMAT
                                  : xmp_test_module_from_memory(part.data(), static_cast<long>(cut), &info);
        const int testOfFile = xmp_test_module(writeBytes("cut.s3m", part).c_str(), nullptr);
        const XmpModule loaded(part);
        const bool recognised = cut >= 48;
        const bool loads = cut >= whole;
        bool right = (test == 0) == recognised && (testOfFile == 0) == (cut >= 256) &&
                     (loaded.status() == 0) == loads;
        if (recognised && test == 0) right = right && std::string(info.type) == "Scream Tracker 3";
        if (loads && loaded.status() == 0) {
            const auto kept = [&](std::size_t start, int length) {
                return cut <= start ? length : std::min(length, static_cast<int>(cut - start));
            };
            right = right && loaded.module().xxs[0].len == kept(dataStart, 40) &&
                    loaded.module().xxs[1].len == kept(dataStart + 48, 24);
        }
        if (!right && mismatches++ < 5) {
            ADD_FAILURE() << "cut at " << cut << " of " << bytes.size() << ": test " << test << ", of the file "
                          << testOfFile << ", load " << loaded.status()
                          << (loaded.status() == 0 ? ", sample lengths " + std::to_string(loaded.module().xxs[0].len) + " and " + std::to_string(loaded.module().xxs[1].len) : "");
        }
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
