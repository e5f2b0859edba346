// MIDI files through the programs, written by the tests from the format's facts. At a division of
// 96 ticks a quarter note a row, a sixteenth note, is 24 ticks; MIDI key 60, middle C, is
// velmora's code 25.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "midibuilder.hpp"
#include "support.hpp"
#include "wavreader.hpp"

namespace {

constexpr std::uint32_t ROW = 24;

// Track 0, "lead", MIDI channel 1: c (key 60) on rows 0 to 3, e (64) on rows 8 and 9, a chord
// of g and the c above (67, 72) on rows 16 to 19, the c below (48) on rows 60 to 63, the last
// note of the file, so that the song is one pattern of 64 rows. Track 1, "beat", MIDI channel
// 10: a bass drum (35, General MIDI's acoustic bass drum, below velmora's five octaves) on row 0.
MidiDescription leadAndBeat() {
    MidiDescription file;
    MidiTrack lead;
    lead.events = {trackName(0, "lead"),      noteOn(0, 1, 60),         noteOff(4 * ROW, 1, 60),
                   noteOn(4 * ROW, 1, 64),    noteOff(2 * ROW, 1, 64),  noteOn(6 * ROW, 1, 67),
                   noteOn(0, 1, 72),          noteOff(4 * ROW, 1, 67),  noteOff(0, 1, 72),
                   noteOn(40 * ROW, 1, 48),   noteOff(4 * ROW, 1, 48),  endOfTrack()};
    MidiTrack beat;
    beat.events = {trackName(0, "beat"), noteOn(0, 10, 35), noteOff(ROW, 10, 35), endOfTrack()};
    file.tracks = {lead, beat};
    return file;
}

// The same rows of channel 1 in a .mod, which velmora's own reader reads.
ModDescription leadAsMod() {
    ModDescription mod = simpleModule();
    auto note = [&](int row, int code, int rows) {
        mod.cells.push_back({0, row, 1, codePeriod(code), 1});
        for (int held = 1; held < rows; ++held) mod.cells.push_back({0, row + held, 1, 0, 1});
    };
    note(0, 25, 4);
    note(8, 29, 2);
    note(16, 37, 4);  // the chord's top note, the c above middle c
    note(60, 13, 4);
    return mod;
}

std::string codeOf(const std::string &out) { return out.substr(out.find("Converting to ZZT-OOP...")); }

TEST(MidiProgram, AMidiChannelConvertsAsAModOfTheSameRows) {
    const RunResult midi = runProgram({writeBytes("lead.mid", buildMidi(leadAndBeat())), "-c", "1"});
    const RunResult mod = runProgram({writeModule("lead.mod", leadAsMod()), "-c", "1"});
    ASSERT_EQ(midi.status, 0) << midi.out;
    ASSERT_EQ(mod.status, 0) << mod.out;
    // Two channels: the pairs of a track and a MIDI channel that hold notes.
    EXPECT_EQ(midi.out.substr(0, readingLines(2).size()), readingLines(2));
    EXPECT_EQ(codeOf(midi.out), codeOf(mod.out));
}

TEST(MidiProgram, WhatIsRefused) {
    const std::vector<std::uint8_t> whole = buildMidi(leadAndBeat());
    const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + 30);
    MidiDescription independent = leadAndBeat();
    independent.format = 2;
    const std::string reading = "Reading mod...\n";
    struct Case {
        const char *what;
        std::vector<std::string> arguments;
        std::string out;
    };
    const std::string output = tempPath("refused.txt");
    const Case cases[] = {
        {"a channel above the count", {writeBytes("two.mid", whole), "-c", "3", "-o", output},
         "Reading mod...\n2 channels detected.\nReading sample volumes...\nReading pattern information...\n"
         "ERROR: Specified channel does not exist.\n"},
        {"a file cut short", {writeBytes("cut.mid", cut), "-o", output},
         reading + "ERROR: The MIDI file cannot be read: it is damaged or cut short.\n"},
        {"format 2", {writeBytes("format2.mid", buildMidi(independent)), "-o", output},
         reading + "ERROR: The MIDI file is of format 2, a series of independent songs; velmora reads formats 0 and 1.\n"},
    };
    for (const Case &c : cases) {
        const RunResult run = runProgram(c.arguments);
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_EQ(run.out, c.out) << c.what;
        EXPECT_FALSE(fileExists(output)) << c.what;
    }
}

TEST(MidiSurvey, EachChannelWithItsTrackAndProgram) {
    const RunResult run = runCommand(VELMORA_SURVEY_PROGRAM, {writeBytes("survey.mid", buildMidi(leadAndBeat()))});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("Format: Standard MIDI File, format 1\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("2 channels; the song plays 1 position of 1 pattern, 64 rows\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("play time  track and program\n"), std::string::npos) << run.out;
    // No program change: General MIDI's first program. 4 notes in 64 rows are 6 %, from the c
    // below middle c (c2 in ZZT's octaves) to the c above it (c4). The drum's key 35 is taken
    // to the lowest c, c1, and counted too low.
    EXPECT_NE(run.out.find("      1      4    6%  c2      c4      "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  \"lead\" Acoustic Grand Piano\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("      2      1    2%  c1      c1              0        1  "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  \"beat\" drums\n"), std::string::npos) << run.out;
}

// At the default tempo of 500,000 microseconds a quarter note a row lasts 125 ms: the song's 64
// rows are 8 s, 352,800 samples, channel by channel or mixed.
TEST(MidiSurvey, AChannelHeardAloneAsVelmoraReadsIt) {
    const std::string path = writeBytes("heard.mid", buildMidi(leadAndBeat()));
    std::vector<std::vector<std::int16_t>> heard;
    for (const char *channel : {"1", "2", "all"}) {
        const std::string wav = tempPath(std::string("heard-") + channel + ".wav");
        const RunResult run = runCommand(VELMORA_SURVEY_PROGRAM, {path, "--listen", channel, "-o", wav});
        ASSERT_EQ(run.status, 0) << channel << ": " << run.out;
        const WavContents contents = readWav(readFile(wav));
        ASSERT_EQ(contents.problem, "") << channel;
        EXPECT_EQ(contents.samples.size(), 352800u) << channel;
        heard.push_back(contents.samples);
    }
    // Channel 2's drum sounds on row 0 only: silence from row 1 (sample floor(5,512.5) = 5,512) on; channel 1
    // sounds on row 8 (sample 44,100).
    auto sounds = [](const std::vector<std::int16_t> &samples, std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            if (samples[i] != 0) return true;
        }
        return false;
    };
    EXPECT_TRUE(sounds(heard[1], 0, 5512));
    EXPECT_FALSE(sounds(heard[1], 5512, heard[1].size()));
    EXPECT_TRUE(sounds(heard[0], 44100, 44100 + 5512));
    EXPECT_TRUE(heard[0] != heard[2]);
    const RunResult third = runCommand(VELMORA_SURVEY_PROGRAM, {path, "--listen", "3", "-o", tempPath("third.wav")});
    EXPECT_EQ(third.status, 1);
    EXPECT_EQ(third.out, "ERROR: Specified channel does not exist.\n");
}

}  // namespace
