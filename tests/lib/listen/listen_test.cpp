// Hearing a module through libxmp: the WAV file of a channel alone or of every channel, the
// song's length, and what is refused. The samples are held against the test's own rendering by
// libxmp (sounds.hpp); the file is read by the test's own WAV reader.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lib/listen/listen.hpp"
#include "lib/listen/sounds.hpp"
#include "lib/mod/xmpfile.hpp"
#include "support.hpp"
#include "wavreader.hpp"

namespace {

class MemoryBytes : public preview::ByteOutput {
public:
    void write(const std::uint8_t *bytes, std::size_t count) override { data.append(bytes, bytes + count); }
    std::string data;
};

struct Heard {
    std::string failure;     // the message of open() or writeWav(), empty when the file was written
    std::uint64_t count = 0; // sampleCount() after open()
    WavContents wav;
};

Heard hear(const std::string &path, int channel, std::uint64_t limit = UINT64_MAX) {
    Heard heard;
    listening::ModuleSound sound;
    Failure failure = sound.open(path.c_str(), channel, limit);
    if (!failure) {
        heard.count = sound.sampleCount();
        MemoryBytes out;
        failure = sound.writeWav(out);
        heard.wav = readWav(out.data);
    }
    heard.failure = failure.message();
    return heard;
}

TEST(Listen, AChannelAloneIsTheModuleWithTheOthersMuted) {
    const std::string path = writeModule("voices.mod", twoVoices());
    const std::vector<std::int16_t> whole = libxmpRendering(path, 0);
    ASSERT_EQ(whole.size(), PATTERN_SAMPLES);
    for (int channel : {1, 2, 3, 4, listening::EVERY_CHANNEL}) {
        const Heard heard = hear(path, channel);
        ASSERT_EQ(heard.failure, "") << channel;
        EXPECT_EQ(heard.wav.problem, "") << channel;
        EXPECT_EQ(heard.count, PATTERN_SAMPLES) << channel;
        EXPECT_TRUE(heard.wav.samples == libxmpRendering(path, channel)) << channel;
        // Channels 1 and 2 both play notes: either alone differs from the two together.
        if (channel == 1 || channel == 2) {
            EXPECT_FALSE(heard.wav.samples == whole) << channel;
        }
        // Channels 3 and 4 hold nothing: alone, they are silence.
        if (channel == 3 || channel == 4) {
            EXPECT_EQ(heard.wav.samples, std::vector<std::int16_t>(PATTERN_SAMPLES, 0)) << channel;
        }
    }
}

// Every song below plays channel 1's c on row 0 at the speed and tempo a .mod starts with
// (6 ticks a row, 882 samples a tick) unless a row says otherwise.
TEST(Listen, TheSongPlaysOnceToItsEndOrWhereItFirstLoopsBack) {
    struct Case {
        const char *what;
        std::vector<std::uint8_t> order;
        std::vector<CellInfo> effects;  // on channel 2
        std::size_t samples;
    };
    const Case cases[] = {
        // The end of the order list: the tracker would start again at position 0.
        {"one pattern", {0}, {}, PATTERN_SAMPLES},
        {"two patterns", {0, 1}, {}, 2 * PATTERN_SAMPLES},
        // B00 at the end of row 3 of position 1 jumps back to position 0: 64 + 4 rows.
        {"a jump back", {0, 1}, {{1, 3, 2, 0, 0, 0xB, 0x00}}, 68 * ROW_SAMPLES},
        // B01 jumps back to position 1 itself, whose row 0 was played: 64 + 4 rows again.
        {"a jump to its own position", {0, 1}, {{1, 3, 2, 0, 0, 0xB, 0x01}}, 68 * ROW_SAMPLES},
        // D00 ends each pattern after row 15, at the next position's row 0: 16 + 16 rows.
        {"pattern breaks", {0, 0}, {{0, 15, 2, 0, 0, 0xD, 0x00}}, 32 * ROW_SAMPLES},
        // E60 on row 0 and E61 on row 3 play rows 0 to 3 twice: a repeat, not the song's end.
        {"a pattern loop", {0}, {{0, 0, 2, 0, 0, 0xE, 0x60}, {0, 3, 2, 0, 0, 0xE, 0x61}}, 68 * ROW_SAMPLES},
        // F03 and F8C: 3 ticks a row at BPM 140, floor(110250 / 140) = 787 samples a tick.
        {"speed and tempo", {0}, {{0, 0, 2, 0, 0, 0xF, 0x03}, {0, 0, 3, 0, 0, 0xF, 0x8C}}, 64 * 3 * 787},
        // EE2 on row 5 plays it 3 times over: 66 rows.
        {"a row delay", {0}, {{0, 5, 2, 0, 0, 0xE, 0xE2}}, 66 * ROW_SAMPLES},
    };
    for (const Case &c : cases) {
        ModDescription module;
        module.samples = {{100, 64, true}};
        module.sampleData = true;
        module.order = c.order;
        module.songLength = static_cast<std::uint8_t>(c.order.size());
        module.patternCount = 2;
        module.cells = c.effects;
        module.cells.push_back({0, 0, 1, notePeriod("C-2"), 1});
        const std::string path = writeModule("song.mod", module);
        const Heard heard = hear(path, 1);
        ASSERT_EQ(heard.failure, "") << c.what;
        EXPECT_EQ(heard.wav.problem, "") << c.what;
        EXPECT_EQ(heard.count, c.samples) << c.what;
        EXPECT_EQ(heard.wav.samples.size(), c.samples) << c.what;
    }
}

// A limit cuts the sound where it falls, inside a tick or not; a limit past the song's end
// leaves the whole song.
TEST(Listen, ALimitCutsTheSound) {
    const std::string path = writeModule("limited.mod", twoVoices());
    const std::vector<std::int16_t> whole = libxmpRendering(path, 2);
    ASSERT_EQ(whole.size(), PATTERN_SAMPLES);
    for (std::uint64_t limit : {std::uint64_t{1}, std::uint64_t{463}, std::uint64_t{TICK_SAMPLES},
                                std::uint64_t{100000}, std::uint64_t{PATTERN_SAMPLES}}) {
        const Heard heard = hear(path, 2, limit);
        ASSERT_EQ(heard.failure, "") << limit;
        EXPECT_EQ(heard.count, limit);
        EXPECT_TRUE(heard.wav.samples == std::vector<std::int16_t>(whole.begin(), whole.begin() + long(limit))) << limit;
    }
    const Heard longer = hear(path, 2, PATTERN_SAMPLES + 1);
    EXPECT_EQ(longer.count, PATTERN_SAMPLES);
    EXPECT_TRUE(longer.wav.samples == whole);
}

TEST(Listen, WhatIsRefused) {
    // Cut in the middle of its one pattern (1084 to 2108): libxmp takes it for a module, and
    // fails to read the pattern. Which of its formats it takes the cut file for is libxmp's
    // to say (the .mod test looks at the patterns too, and another format's test claims it);
    // the message names it.
    std::vector<std::uint8_t> damaged = buildModule(twoVoices());
    damaged.resize(1084 + 512);
    const std::string cut = writeBytes("cut.mod", damaged);
    const std::string format = xmpFormat(cut.c_str());
    ASSERT_FALSE(format.empty());
    struct Case {
        const char *what;
        std::string path;
        int channel;
        std::string message;
    };
    const std::string text = "Not a module, only a few words of text that no tracker wrote.\n";
    const Case cases[] = {
        {"no such file", tempPath("missing.mod"), 1, "Could not open file."},
        {"a directory", tempPath(""), 1, "Could not open file."},
        {"text", writeBytes("text.mod", std::vector<std::uint8_t>(text.begin(), text.end())), 1,
         "libxmp does not know this file as a module."},
        {"an empty file", writeBytes("empty.mod", {}), 1, "libxmp does not know this file as a module."},
        {"a module cut short", cut, 1, "The file is a " + format + " module but cannot be read: it is damaged or cut short."},
        {"channel 5 of 4", writeModule("four.mod", twoVoices()), 5, "Specified channel does not exist."},
        {"channel 65 of 4", writeModule("four.mod", twoVoices()), 65, "Specified channel does not exist."},
    };
    for (const Case &c : cases) {
        const Heard heard = hear(c.path, c.channel);
        EXPECT_EQ(heard.failure, c.message) << c.what;
    }
}

}  // namespace
