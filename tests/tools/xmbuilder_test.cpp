// The XM writer and the archive writers held to the facts by libxmp itself: every file they
// write is loaded by libxmp, and what libxmp reports is checked against what the description
// asked for, as libxmp's XM loader reads the format.
//
// How libxmp numbers notes: its XM loader adds 12 to every note the file stores (a key-off
// aside), so its numbers count from a C an octave below XM's C-0. XM's C-0 (1) becomes 13,
// XM's C-4 (49) becomes 61 and XM's B-7 (96) becomes 108. libxmp plays note n as key n - 1, so
// XM's C-4 is its key 60, the key its manual calls middle C. The key map follows: XM keeps the
// sample of each note 1 to 96 in 96 entries, and libxmp puts entry k (from 0) at map[k + 12],
// the key that XM note k + 1 becomes. A key-off (97) becomes XMP_KEY_OFF, or XMP_KEY_FADE when
// the cell also names an instrument.
#include <gtest/gtest.h>

#include <xmp.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "compositions.hpp"
#include "support.hpp"
#include "xmbuilder.hpp"
#include "ziparchive.hpp"

namespace {

// A libxmp context for the test's life.
class Player {
public:
    Player() : context_(xmp_create_context()) {}
    Player(const Player &) = delete;
    Player &operator=(const Player &) = delete;
    ~Player() {
        if (loaded_) xmp_release_module(context_);
        xmp_free_context(context_);
    }

    int load(const std::vector<std::uint8_t> &bytes) {
        release();
        const int result = xmp_load_module_from_memory(context_, bytes.data(), static_cast<long>(bytes.size()));
        loaded_ = result == 0;
        return result;
    }

    int load(const std::string &path) {
        release();
        const int result = xmp_load_module(context_, path.c_str());
        loaded_ = result == 0;
        return result;
    }

    xmp_module_info info() {
        xmp_module_info info{};
        xmp_get_module_info(context_, &info);
        return info;
    }

    const xmp_module &module() { return *info().mod; }

    xmp_context context() { return context_; }

private:
    void release() {
        if (loaded_) xmp_release_module(context_);
        loaded_ = false;
    }

    xmp_context context_;
    bool loaded_ = false;
};

const xmp_event &eventAt(const xmp_module &module, int pattern, int channel, int row) {
    const int track = module.xxp[pattern]->index[channel - 1];
    return module.xxt[track]->event[row];
}

bool isEmpty(const xmp_event &event) {
    return event.note == 0 && event.ins == 0 && event.vol == 0 && event.fxt == 0 && event.fxp == 0 &&
           event.f2t == 0 && event.f2p == 0;
}

// Every event of every stored pattern equal in both modules.
void expectSameEvents(const xmp_module &expected, const xmp_module &actual) {
    ASSERT_EQ(expected.pat, actual.pat);
    ASSERT_EQ(expected.chn, actual.chn);
    for (int pattern = 0; pattern < expected.pat; ++pattern) {
        ASSERT_EQ(expected.xxp[pattern]->rows, actual.xxp[pattern]->rows);
        for (int channel = 1; channel <= expected.chn; ++channel) {
            for (int row = 0; row < expected.xxp[pattern]->rows; ++row) {
                const xmp_event &a = eventAt(expected, pattern, channel, row);
                const xmp_event &b = eventAt(actual, pattern, channel, row);
                ASSERT_EQ(0, std::memcmp(&a, &b, sizeof a)) << "pattern " << pattern << " channel " << channel
                                                             << " row " << row;
            }
        }
    }
}

XmSample squareSample(const std::string &name, std::uint32_t length) {
    XmSample sample;
    sample.name = name;
    sample.length = length;
    sample.loopLength = length;
    return sample;
}

XmInstrument oneSampleInstrument(const std::string &name, std::uint32_t length) {
    XmInstrument instrument;
    instrument.name = name;
    instrument.samples = {squareSample(name, length)};
    return instrument;
}

TEST(XmBuilder, SongShapesAsLibxmpReadsThem) {
    struct Case {
        const char *what;
        int channels;
        std::vector<XmPattern> patterns;
        std::vector<std::uint8_t> order;
        std::uint8_t restart;
        std::uint8_t speed, bpm;
    };
    const Case cases[] = {
        {"the fewest channels, one pattern of one row", 2, {{1, true}}, {0}, 0, 6, 125},
        {"the most channels, a pattern of the most rows stored unpacked", 32, {{256, false}}, {0}, 0, 3, 255},
        {"an odd channel count, 32 and 128 rows, a song of five positions going on from the third", 9,
         {{32, true}, {128, false}}, {1, 0, 1, 1, 0}, 2, 31, 32},
        {"a song of the most positions", 4, {{64, true}, {16, true}, {8, false}}, std::vector<std::uint8_t>(256, 2),
         255, 1, 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        XmDescription description;
        description.title = "shapes of songs";
        description.channels = c.channels;
        description.patterns = c.patterns;
        description.order = c.order;
        description.restart = c.restart;
        description.speed = c.speed;
        description.bpm = c.bpm;
        description.instruments = {oneSampleInstrument("square", 64)};
        Player player;
        ASSERT_EQ(0, player.load(buildXm(description)));
        const xmp_module &module = player.module();
        // The loader names the type after the tracker, its trailing spaces cut, and the version
        // bytes, major then minor.
        EXPECT_STREQ("velmora XM 1.04", module.type);
        EXPECT_STREQ("shapes of songs", module.name);
        EXPECT_EQ(c.channels, module.chn);
        EXPECT_EQ(static_cast<int>(c.order.size()), module.len);
        EXPECT_EQ(c.restart, module.rst);
        EXPECT_EQ(c.speed, module.spd);
        EXPECT_EQ(c.bpm, module.bpm);
        for (std::size_t i = 0; i < c.order.size(); ++i) EXPECT_EQ(c.order[i], module.xxo[i]) << "position " << i;
        // The loader keeps one empty pattern of 64 rows after the stored ones.
        ASSERT_EQ(static_cast<int>(c.patterns.size()) + 1, module.pat);
        for (std::size_t i = 0; i < c.patterns.size(); ++i) {
            EXPECT_EQ(c.patterns[i].rows, module.xxp[i]->rows) << "pattern " << i;
        }
        EXPECT_EQ(1, module.ins);
    }
}

TEST(XmBuilder, EveryCellArrivesAsTheEventLibxmpMakesOfIt) {
    struct Case {
        const char *what;
        XmCell cell;
        xmp_event expected;  // note, instrument, volume, effect, parameter
    };
    // libxmp numbers XM's notes 12 higher (see the top of this file); it keeps a volume column of
    // 0x10 to 0x50 (volume 0 to 64) as the volume plus one, 0 meaning none; XM's effects keep
    // their numbers, those of the Protracker effects it shares.
    const Case cases[] = {
        {"C-4, the middle C, is libxmp's 61", {0, 0, 1, xmNote("C-4"), 1}, {61, 1, 0, 0, 0, 0, 0, 0}},
        {"C-0, XM's lowest note, is 13", {0, 31, 4, xmNote("C-0"), 2}, {13, 2, 0, 0, 0, 0, 0, 0}},
        {"B-7, XM's highest note, is 108, with the last instrument", {1, 127, 4, xmNote("B-7"), 128},
         {108, 128, 0, 0, 0, 0, 0, 0}},
        {"a note without an instrument", {1, 64, 2, xmNote("C#3"), 0}, {50, 0, 0, 0, 0, 0, 0, 0}},
        {"a key-off alone", {0, 5, 2, XM_KEY_OFF, 0}, {XMP_KEY_OFF, 0, 0, 0, 0, 0, 0, 0}},
        {"a key-off with an instrument fades the note", {0, 6, 2, XM_KEY_OFF, 3}, {XMP_KEY_FADE, 3, 0, 0, 0, 0, 0, 0}},
        {"volume 0 in the volume column alone", {1, 0, 3, 0, 0, 0x10}, {0, 0, 1, 0, 0, 0, 0, 0}},
        {"volume 64", {2, 255, 4, 0, 0, 0x50}, {0, 0, 65, 0, 0, 0, 0, 0}},
        {"a note with volume 48", {2, 0, 1, xmNote("A-5"), 4, 0x40}, {82, 4, 49, 0, 0, 0, 0, 0}},
        {"an effect with its parameter: set volume 32", {0, 16, 3, 0, 0, 0, 0x0C, 0x20}, {0, 0, 0, 0x0C, 0x20, 0, 0, 0}},
        {"a parameter without an effect: arpeggio", {1, 1, 1, 0, 0, 0, 0, 0x37}, {0, 0, 0, 0, 0x37, 0, 0, 0}},
        {"an effect without a parameter: portamento memory", {2, 128, 2, 0, 0, 0, 0x03, 0}, {0, 0, 0, 0x03, 0, 0, 0, 0}},
        {"all five fields", {2, 200, 3, xmNote("E-5"), 3, 0x30, 0x0A, 0x0F}, {77, 3, 33, 0x0A, 0x0F, 0, 0, 0}},
    };
    for (const bool packed : {true, false}) {
        SCOPED_TRACE(packed ? "packed patterns" : "unpacked patterns");
        XmDescription description;
        description.channels = 4;
        description.patterns = {{32, packed}, {128, packed}, {256, packed}, {64, packed}};
        description.order = {0, 1, 2, 3};
        for (const Case &c : cases) description.cells.push_back(c.cell);
        Player player;
        ASSERT_EQ(0, player.load(buildXm(description)));
        const xmp_module &module = player.module();
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            const xmp_event &event = eventAt(module, c.cell.pattern, c.cell.channel, c.cell.row);
            EXPECT_EQ(c.expected.note, event.note);
            EXPECT_EQ(c.expected.ins, event.ins);
            EXPECT_EQ(c.expected.vol, event.vol);
            EXPECT_EQ(c.expected.fxt, event.fxt);
            EXPECT_EQ(c.expected.fxp, event.fxp);
        }
        // Nothing anywhere else, the last pattern empty.
        int events = 0;
        for (int pattern = 0; pattern < 4; ++pattern) {
            for (int channel = 1; channel <= 4; ++channel) {
                for (int row = 0; row < module.xxp[pattern]->rows; ++row) {
                    events += isEmpty(eventAt(module, pattern, channel, row)) ? 0 : 1;
                }
            }
        }
        EXPECT_EQ(static_cast<int>(std::size(cases)), events);
        EXPECT_EQ(64, module.xxp[3]->rows);
    }
}

TEST(XmBuilder, InstrumentsAndSamplesAsLibxmpReadsThem) {
    XmInstrument lead;
    lead.name = "lead";
    XmSample low = squareSample("lead, 8 bits", 64);
    low.loopStart = 32;
    low.loopLength = 32;
    low.volume = 48;
    low.finetune = -16;
    low.panning = 64;
    low.relativeNote = 12;
    XmSample high = squareSample("lead, 16 bits", 100);
    high.sixteenBit = true;
    high.loopStart = 16;
    high.loopLength = 84;  // to the end: libxmp lays a ping-pong loop out backwards after its end
    high.pingPong = true;
    high.finetune = 127;
    high.panning = 255;
    high.relativeNote = -24;
    lead.samples = {low, high};
    mapKeys(lead, xmNote("C-0"), xmNote("B-3"), 0);
    mapKeys(lead, xmNote("C-4"), xmNote("B-7"), 1);
    lead.fadeout = 4095;

    XmInstrument empty;
    empty.name = "no samples";

    XmInstrument bass;
    bass.name = "bass, full 22 bytes...";
    XmSample once = squareSample("played once", 40);
    once.loopLength = 0;
    once.volume = 0;
    once.finetune = -128;
    once.relativeNote = -1;
    bass.samples = {once};
    bass.fadeout = 1;

    XmDescription description;
    description.instruments = {lead, empty, bass};
    Player player;
    ASSERT_EQ(0, player.load(buildXm(description)));
    const xmp_module &module = player.module();
    ASSERT_EQ(3, module.ins);
    ASSERT_EQ(3, module.smp);

    struct SampleCase {
        const XmSample &sample;
        int instrument, index;  // in libxmp's tables, from 0
        int id;                 // in libxmp's sample table: the samples counted over all instruments
        int flags;
        int loopEnd;            // in points
    };
    const SampleCase samples[] = {
        {low, 0, 0, 0, XMP_SAMPLE_LOOP, 64},
        {high, 0, 1, 1, XMP_SAMPLE_16BIT | XMP_SAMPLE_LOOP | XMP_SAMPLE_LOOP_BIDIR, 100},
        {once, 2, 0, 2, 0, 0},
    };
    for (const SampleCase &c : samples) {
        SCOPED_TRACE(c.sample.name);
        const xmp_subinstrument &sub = module.xxi[c.instrument].sub[c.index];
        EXPECT_EQ(c.sample.volume, sub.vol);
        EXPECT_EQ(c.sample.finetune, sub.fin);
        EXPECT_EQ(c.sample.panning, sub.pan);
        EXPECT_EQ(c.sample.relativeNote, sub.xpo);
        ASSERT_EQ(c.id, sub.sid);
        const xmp_sample &stored = module.xxs[c.id];
        EXPECT_STREQ(c.sample.name.c_str(), stored.name);
        // XM counts a 16-bit sample's length and loop in bytes, libxmp in points.
        EXPECT_EQ(static_cast<int>(c.sample.length), stored.len);
        EXPECT_EQ(static_cast<int>(c.sample.loopStart), stored.lps);
        EXPECT_EQ(c.loopEnd, stored.lpe);
        EXPECT_EQ(c.flags, stored.flg & (XMP_SAMPLE_16BIT | XMP_SAMPLE_LOOP | XMP_SAMPLE_LOOP_BIDIR));
        // The stored differences add up again to the square wave: 16 points high, 16 low.
        for (int i = 0; i < stored.len; ++i) {
            const int high16 = i % 32 < 16;
            if (c.sample.sixteenBit) {
                std::int16_t point;
                std::memcpy(&point, stored.data + 2 * i, sizeof point);
                ASSERT_EQ(high16 ? 16384 : -16384, point) << "point " << i;
            } else {
                ASSERT_EQ(high16 ? 64 : -64, static_cast<std::int8_t>(stored.data[i])) << "point " << i;
            }
        }
    }

    struct InstrumentCase {
        const XmInstrument &instrument;
        int index;
    };
    for (const InstrumentCase &c : {InstrumentCase{lead, 0}, InstrumentCase{empty, 1}, InstrumentCase{bass, 2}}) {
        SCOPED_TRACE(c.instrument.name);
        const xmp_instrument &stored = module.xxi[c.index];
        EXPECT_STREQ(c.instrument.name.c_str(), stored.name);
        EXPECT_EQ(static_cast<int>(c.instrument.samples.size()), stored.nsm);
        // The loader keeps the fadeout doubled as the release.
        if (stored.nsm > 0) {
            EXPECT_EQ(2 * c.instrument.fadeout, stored.rls);
        }
        for (int key = 0; key < 96 && stored.nsm > 0; ++key) {
            EXPECT_EQ(c.instrument.keyMap[static_cast<std::size_t>(key)], stored.map[key + 12].ins) << "note " << key + 1;
            EXPECT_EQ(0, stored.map[key + 12].xpo) << "note " << key + 1;  // XM transposes by the sample alone
        }
    }
    // The lead's map as it was described: its lowest four octaves on the 8-bit sample.
    EXPECT_EQ(0, module.xxi[0].map[xmNote("B-3") - 1 + 12].ins);
    EXPECT_EQ(1, module.xxi[0].map[xmNote("C-4") - 1 + 12].ins);
}

// The square wave heard: a note struck on the first row sounds through the row's six ticks
// (a frame each), and the key-off on the second row silences it at once, as the instrument has
// no volume envelope to play out: its tick is the last heard, libxmp's mixer ramping a change
// of volume down over the start of a tick against clicks.
TEST(XmBuilder, LibxmpPlaysTheSamples) {
    for (const bool sixteenBit : {false, true}) {
        SCOPED_TRACE(sixteenBit ? "16-bit sample" : "8-bit sample");
        XmDescription description;
        description.instruments = {oneSampleInstrument("square", 64)};
        description.instruments[0].samples[0].sixteenBit = sixteenBit;
        description.cells = {{0, 0, 1, xmNote("C-4"), 1}, {0, 1, 1, XM_KEY_OFF}};
        Player player;
        ASSERT_EQ(0, player.load(buildXm(description)));
        ASSERT_EQ(0, xmp_start_player(player.context(), 44100, 0));
        std::vector<int> loudest;  // of each frame
        for (int frame = 0; frame < 12; ++frame) {
            xmp_frame_info info{};
            ASSERT_EQ(0, xmp_play_frame(player.context()));
            xmp_get_frame_info(player.context(), &info);
            const auto *buffer = static_cast<const std::int16_t *>(info.buffer);
            int peak = 0;
            for (int i = 0; i < info.buffer_size / 2; ++i) peak = std::max(peak, std::abs(int{buffer[i]}));
            loudest.push_back(peak);
        }
        xmp_end_player(player.context());
        for (int frame = 0; frame < 6; ++frame) EXPECT_GT(loudest[static_cast<std::size_t>(frame)], 1000) << "frame " << frame;
        for (int frame = 7; frame < 12; ++frame) EXPECT_EQ(0, loudest[static_cast<std::size_t>(frame)]) << "frame " << frame;
    }
}

// A small module with something in each part of the file.
XmDescription richModule() {
    XmDescription description;
    description.title = "rich";
    description.channels = 4;
    description.patterns = {{32, true}, {64, false}, {128, true}};
    description.order = {0, 1, 2, 0};
    description.cells = {
        {0, 0, 1, xmNote("C-4"), 1, 0x40}, {0, 16, 2, xmNote("G-3"), 2, 0, 0x0C, 0x20},
        {1, 63, 4, XM_KEY_OFF}, {2, 127, 3, xmNote("B-7"), 1, 0x50, 0x0F, 0x03},
    };
    description.instruments = {oneSampleInstrument("one", 64), oneSampleInstrument("two", 96)};
    return description;
}

TEST(XmBuilder, ArchivedXmLoadsFromItsPathAsThePlainFile) {
    XmDescription large = richModule();
    // Two patterns of five bytes a cell, 2 * 256 * 32 * 5 = 81920 bytes: more than a stored block.
    large.channels = 32;
    large.patterns = {{256, false}, {256, false}};
    large.order = {0, 1};
    large.cells.pop_back();  // the one in pattern 2
    struct Case {
        const char *what;
        std::string name;
        XmDescription module;
        bool zip;
    };
    const Case cases[] = {
        {"zip", "rich.xm.zip", richModule(), true},
        {"gzip", "rich.xm.gz", richModule(), false},
        {"gzip of two stored blocks", "large.xm.gz", large, false},
        {"zip of a large module", "large.xm.zip", large, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> xm = buildXm(c.module);
        const std::string path = writeBytes(c.name, c.zip ? zipArchive("song.xm", xm) : gzipFile("song.xm", xm));
        xmp_test_info test{};
        ASSERT_EQ(0, xmp_test_module(path.c_str(), &test));
        EXPECT_STREQ("Fast Tracker II", test.type);
        EXPECT_STREQ(c.module.title.c_str(), test.name);

        Player plain, archived;
        ASSERT_EQ(0, plain.load(xm));
        ASSERT_EQ(0, archived.load(path));
        // libxmp sums the unpacked file: the same bytes came out of the archive.
        EXPECT_EQ(0, std::memcmp(plain.info().md5, archived.info().md5, 16));
        expectSameEvents(plain.module(), archived.module());
    }
}

std::uint32_t read16(const std::vector<std::uint8_t> &bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes.at(at) | bytes.at(at + 1) << 8);
}

std::uint32_t read32(const std::vector<std::uint8_t> &bytes, std::size_t at) {
    return read16(bytes, at) | read16(bytes, at + 2) << 16;
}

// The records the formats define, read from their layouts. libxmp reads a zip's local header
// alone; the central directory is what other unzippers go by.
TEST(ZipArchive, RecordsAsTheFormatsLayThemOut) {
    const std::vector<std::uint8_t> digits = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    const std::uint32_t digitsCrc = 0xCBF43926;  // the check value of CRC-32
    EXPECT_EQ(digitsCrc, crc32(digits));

    const std::string name = "dir/digits.txt";  // 14 bytes
    const std::vector<std::uint8_t> zip = zipArchive(name, digits);
    // local header (30) + name + data, central entry (46) + name, end record (22)
    ASSERT_EQ(30 + 14 + 9 + 46 + 14 + 22u, zip.size());
    EXPECT_EQ(0x04034b50u, read32(zip, 0));
    EXPECT_EQ(0u, read16(zip, 8));   // method: stored
    EXPECT_EQ(digitsCrc, read32(zip, 14));
    EXPECT_EQ(9u, read32(zip, 18));  // compressed size
    EXPECT_EQ(9u, read32(zip, 22));  // uncompressed size
    EXPECT_EQ(14u, read16(zip, 26));
    EXPECT_EQ(0u, read16(zip, 28));  // no extra field
    EXPECT_EQ(name, std::string(zip.begin() + 30, zip.begin() + 44));
    EXPECT_EQ(digits, std::vector<std::uint8_t>(zip.begin() + 44, zip.begin() + 53));

    const std::size_t end = zip.size() - 22;
    EXPECT_EQ(0x06054b50u, read32(zip, end));
    EXPECT_EQ(1u, read16(zip, end + 8));    // entries on this disk
    EXPECT_EQ(1u, read16(zip, end + 10));   // entries in all
    const std::uint32_t directorySize = read32(zip, end + 12);
    const std::uint32_t directory = read32(zip, end + 16);
    EXPECT_EQ(53u, directory);
    EXPECT_EQ(46 + 14u, directorySize);
    EXPECT_EQ(0x02014b50u, read32(zip, directory));
    EXPECT_EQ(0u, read16(zip, directory + 10));  // method
    EXPECT_EQ(read16(zip, 12), read16(zip, directory + 14));  // date as in the local header
    EXPECT_EQ(0x21u, read16(zip, 12));           // 1980-01-01: day 1, month 1, year 0
    EXPECT_EQ(digitsCrc, read32(zip, directory + 16));
    EXPECT_EQ(9u, read32(zip, directory + 20));
    EXPECT_EQ(9u, read32(zip, directory + 24));
    EXPECT_EQ(14u, read16(zip, directory + 28));
    EXPECT_EQ(0u, read32(zip, directory + 42));  // where the local header is
    EXPECT_EQ(name, std::string(zip.begin() + directory + 46, zip.begin() + directory + 60));

    const std::vector<std::uint8_t> gz = gzipFile("digits.txt", digits);
    // header (10) + name and its zero (11) + one stored block (5 + 9) + CRC and size (8)
    ASSERT_EQ(10 + 11 + 14 + 8u, gz.size());
    EXPECT_EQ(0x1Fu, gz[0]);
    EXPECT_EQ(0x8Bu, gz[1]);
    EXPECT_EQ(8u, gz[2]);     // deflate
    EXPECT_EQ(0x08u, gz[3]);  // a name follows the header
    EXPECT_EQ("digits.txt", std::string(gz.begin() + 10, gz.begin() + 20));
    EXPECT_EQ(0u, gz[20]);
    EXPECT_EQ(1u, gz[21]);  // the last block, stored
    EXPECT_EQ(9u, read16(gz, 22));
    EXPECT_EQ(0xFFFFu - 9, read16(gz, 24));
    EXPECT_EQ(digits, std::vector<std::uint8_t>(gz.begin() + 26, gz.begin() + 35));
    EXPECT_EQ(digitsCrc, read32(gz, 35));
    EXPECT_EQ(9u, read32(gz, 39));
}

// The demo in its two files, read by libxmp. Its MOD loader makes note 12 log2(13696 / p) + 1,
// rounded, of a period p: 61 of period 428, the .mod scale's C-2, the note its XM loader makes
// of C-4 (see the top of this file). So each of the XM's notes, two octaves up in XM's numbers,
// gives the .mod's event, and the cells are laid out alike: every event of the lead and the
// bass is the same in both.
TEST(DemoXm, LibxmpReadsTheDemoModsEventsFromIt) {
    const std::vector<std::uint8_t> xm = buildXm(demoXm());
    Player fromMod, fromXm;
    ASSERT_EQ(0, fromMod.load(buildModule(demoModule())));
    ASSERT_EQ(0, fromXm.load(xm));
    const xmp_module &mod = fromMod.module(), &song = fromXm.module();
    ASSERT_EQ(mod.len, song.len);
    for (int position = 0; position < mod.len; ++position) EXPECT_EQ(mod.xxo[position], song.xxo[position]);
    EXPECT_EQ(2, song.chn);
    int notes = 0;
    for (int pattern = 0; pattern < 3; ++pattern) {
        for (int channel = 1; channel <= 2; ++channel) {
            for (int row = 0; row < 64; ++row) {
                const xmp_event &a = eventAt(mod, pattern, channel, row), &b = eventAt(song, pattern, channel, row);
                ASSERT_EQ(0, std::memcmp(&a, &b, sizeof a)) << "pattern " << pattern << " channel " << channel
                                                             << " row " << row;
                notes += a.note != 0 ? 1 : 0;
            }
        }
    }
    EXPECT_GT(notes, 40);
    // The lead and the bass sound the same wave at the same volumes.
    for (int instrument = 0; instrument < 2; ++instrument) {
        EXPECT_EQ(mod.xxi[instrument].sub[0].vol, song.xxi[instrument].sub[0].vol);
        const xmp_sample &a = mod.xxs[mod.xxi[instrument].sub[0].sid], &b = song.xxs[song.xxi[instrument].sub[0].sid];
        ASSERT_EQ(a.len, b.len);
        EXPECT_EQ(a.lpe, b.lpe);
        EXPECT_EQ(0, std::memcmp(a.data, b.data, static_cast<std::size_t>(a.len)));
    }
    // The example shipped is the one modgen writes.
    const std::string shipped = readFile(VELMORA_SOURCE_DIR "/examples/demo.xm");
    EXPECT_TRUE(shipped == std::string(xm.begin(), xm.end())) << "examples/demo.xm is not what modgen demo-xm writes";
}

// The benchmark's XM, read by libxmp beside the largest .mod: by the same rule as the demo, each
// period of the .mod two octaves up in XM's numbers gives the same note, and the sample named
// the same instrument, so every event of every channel is the same in both. Each of the four
// samples becomes an instrument of one sample of the same length in bytes (8-bit points), the
// same volume and the same loop, or none.
TEST(LargestXm, LibxmpReadsTheLargestModsEventsFromIt) {
    Player fromMod, fromXm;
    ASSERT_EQ(0, fromMod.load(buildModule(largestModule())));
    ASSERT_EQ(0, fromXm.load(buildXm(largestXm())));
    const xmp_module &mod = fromMod.module(), &song = fromXm.module();
    ASSERT_EQ(128, song.len);
    for (int position = 0; position < 128; ++position) EXPECT_EQ(position, song.xxo[position]);
    ASSERT_EQ(32, song.chn);
    // libxmp's XM loader keeps an empty pattern after the stored ones, which no position plays.
    ASSERT_EQ(128, mod.pat);
    for (int pattern = 0; pattern < 128; ++pattern) {
        ASSERT_EQ(64, song.xxp[pattern]->rows);
        for (int channel = 1; channel <= 32; ++channel) {
            for (int row = 0; row < 64; ++row) {
                const xmp_event &a = eventAt(mod, pattern, channel, row), &b = eventAt(song, pattern, channel, row);
                ASSERT_EQ(0, std::memcmp(&a, &b, sizeof a)) << "pattern " << pattern << " channel " << channel
                                                             << " row " << row;
            }
        }
    }
    ASSERT_EQ(4, song.ins);
    for (int instrument = 0; instrument < 4; ++instrument) {
        ASSERT_EQ(1, song.xxi[instrument].nsm);
        EXPECT_EQ(mod.xxi[instrument].sub[0].vol, song.xxi[instrument].sub[0].vol);
        const xmp_sample &a = mod.xxs[mod.xxi[instrument].sub[0].sid], &b = song.xxs[song.xxi[instrument].sub[0].sid];
        EXPECT_EQ(a.len, b.len) << "instrument " << instrument + 1;
        EXPECT_EQ(a.flg & XMP_SAMPLE_LOOP, b.flg & XMP_SAMPLE_LOOP) << "instrument " << instrument + 1;
    }
}

// One part of a file, and whether libxmp loads the file cut inside it.
struct Part {
    std::size_t begin, end;
    bool loads;
    std::string what;
};

// The parts of an XM 1.04 file, walked by its size fields, and for each what libxmp's loader
// does with a file that ends inside it:
// - the 80 bytes of the header and the 256 of the order table are read whole or it fails;
// - a pattern's header is read field by field, and a field past the end fails it;
// - a pattern's data is taken as far as it goes, the rest zeros; a pattern after it then
//   cannot be read, and a zero byte is read as an unpacked cell of five bytes, so a last
//   pattern whose cells take five bytes or fewer, its last cell an empty one (one byte), runs
//   out of data before its cells are all read: it fails too;
// - the first 33 bytes of an instrument (its size, name, type, sample count and sample header
//   size) are read in one go, and when they are not there the loader takes the instruments
//   read so far as the module's: it loads; an instrument without samples is no more than that;
// - the rest of an instrument's header and its samples' headers are read whole or it fails;
// - sample data is taken as far as it goes, the rest silence: it loads.
std::vector<Part> partsOf(const std::vector<std::uint8_t> &xm) {
    std::vector<Part> parts;
    std::size_t at = 60 + read32(xm, 60);
    parts.push_back({0, at, false, "header and order table"});
    const std::uint32_t patterns = read16(xm, 70), instruments = read16(xm, 72);
    for (std::uint32_t p = 0; p < patterns; ++p) {
        const std::size_t data = at + read32(xm, at);
        const std::size_t end = data + read16(xm, at + 7);
        parts.push_back({at, data, false, "pattern header " + std::to_string(p)});
        if (end > data) parts.push_back({data, end, false, "pattern data " + std::to_string(p)});
        at = end;
    }
    for (std::uint32_t i = 0; i < instruments; ++i) {
        const std::size_t size = read32(xm, at), samples = read16(xm, at + 27);
        const std::string name = "instrument " + std::to_string(i + 1);
        if (samples == 0) {
            parts.push_back({at, at + size, true, name + ", without samples"});
            at += size;
            continue;
        }
        parts.push_back({at, at + 33, true, name + ", its first 33 bytes"});
        std::size_t data = at + size + 40 * samples;
        parts.push_back({at + 33, data, false, name + ", the rest of its header and its sample headers"});
        for (std::size_t s = 0; s < samples; ++s) {
            const std::size_t bytes = read32(xm, at + size + 40 * s);
            parts.push_back({data, data + bytes, true, name + ", sample data " + std::to_string(s)});
            data += bytes;
        }
        at = data;
    }
    EXPECT_EQ(xm.size(), at) << "the parts cover the file";
    return parts;
}

// Every cut of a small module, from the path and from memory. libxmp tests a file by its
// signature, the first 17 bytes, whatever follows; but from a path, it takes nothing under 256
// bytes (the least it thinks a module can be, checked after unpacking) for a module at all.
// A file cut where the loader can go on (at an instrument's start, inside sample data) loads.
TEST(XmBuilder, EveryCutOfASmallModuleAsLibxmpTakesIt) {
    // An unpacked pattern, an empty one (stored without data), and a packed last pattern whose
    // last cell is empty; an instrument of one sample, one without samples, one of two.
    XmDescription description;
    description.channels = 2;
    description.patterns = {{2, false}, {64, true}, {4, true}};
    description.order = {0, 1, 2};
    description.cells = {{0, 1, 2, xmNote("C-4"), 1}, {2, 0, 1, xmNote("D-4"), 3, 0x20, 0x0C, 0x10},
                         {2, 2, 2, XM_KEY_OFF}};
    XmInstrument pair = oneSampleInstrument("pair", 6);
    pair.samples.push_back(squareSample("wide", 5));
    pair.samples.back().sixteenBit = true;
    description.instruments = {oneSampleInstrument("one", 8), XmInstrument{"empty", {}, {}, 0}, pair};
    const std::vector<std::uint8_t> xm = buildXm(description);
    const std::vector<Part> parts = partsOf(xm);
    ASSERT_FALSE(::testing::Test::HasFailure());

    const std::string path = tempPath("cut.xm");
    Player player;
    for (const Part &part : parts) {
        for (std::size_t cut = std::max<std::size_t>(part.begin, 1); cut < part.end; ++cut) {
            SCOPED_TRACE("cut at " + std::to_string(cut) + ", in " + part.what);
            const std::vector<std::uint8_t> kept(xm.begin(), xm.begin() + static_cast<long>(cut));
            const bool signature = cut >= 17, fileSized = cut >= 256;

            xmp_test_info test{};
            EXPECT_EQ(signature ? 0 : -XMP_ERROR_FORMAT,
                      xmp_test_module_from_memory(kept.data(), static_cast<long>(cut), &test));
            EXPECT_EQ(part.loads ? 0 : signature ? -XMP_ERROR_LOAD : -XMP_ERROR_FORMAT, player.load(kept));

            writeBytes("cut.xm", kept);
            EXPECT_EQ(fileSized ? 0 : -XMP_ERROR_FORMAT, xmp_test_module(path.c_str(), &test));
            if (fileSized) {
                EXPECT_STREQ("Fast Tracker II", test.type);
            }
            EXPECT_EQ(!fileSized ? -XMP_ERROR_FORMAT : part.loads ? 0 : -XMP_ERROR_LOAD, player.load(path));
            if (::testing::Test::HasFailure()) return;
        }
    }
    EXPECT_EQ(0, player.load(xm));
}

}  // namespace
