// velmora-survey run whole: its table, every cut of a module, a channel heard alone, and every
// way it fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/listen/sounds.hpp"
#include "lib/survey/modules.hpp"
#include "support.hpp"
#include "wavreader.hpp"

namespace {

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

// A reader that has gone (velmora-survey song.mod | true) is a failed write with its message,
// not a silent death by signal.
TEST(SurveyProgram, AReaderThatHasGoneIsAFailedWrite) {
    const RunResult run = runCommandIntoClosedPipe(VELMORA_SURVEY_PROGRAM, {writeModule("gone.mod", surveyedModule())});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "ERROR: Could not write output.\n");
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

TEST(SurveyProgram, RollFailures) {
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

namespace {

// The WAV file of --listen read back, or a problem with it.
WavContents listened(const std::vector<std::string> &arguments) {
    const RunResult run = runCommand(VELMORA_SURVEY_PROGRAM, arguments);
    EXPECT_EQ(run.status, 0) << run.out;
    // The table is not printed: the run writes the WAV file alone.
    EXPECT_EQ(run.out, "");
    return readWav(readFile(arguments.back()));
}

// The channel heard alone is the module as libxmp plays it with the other channels muted, and
// --listen all is the module unmuted: the same samples, from the test's own run of libxmp.
TEST(SurveyProgram, ListenWritesAChannelAloneOrTheWholeModule) {
    const std::string module = writeModule("listen.mod", twoVoices());
    const std::vector<std::int16_t> whole = libxmpRendering(module, 0);
    ASSERT_EQ(whole.size(), PATTERN_SAMPLES);
    struct Case {
        const char *channel;
        int alone;
    };
    for (const Case &c : {Case{"1", 1}, Case{"2", 2}, Case{"all", 0}}) {
        const WavContents wav = listened({module, "--listen", c.channel, "-o", tempPath("listen.wav")});
        EXPECT_EQ(wav.problem, "") << c.channel;
        ASSERT_EQ(wav.samples.size(), PATTERN_SAMPLES) << c.channel;
        EXPECT_TRUE(wav.samples == libxmpRendering(module, c.alone)) << c.channel;
        // Channels 1 and 2 both play notes.
        EXPECT_EQ(wav.samples == whole, c.alone == 0) << c.channel;
    }
    // -o - writes the same file to standard output, and nothing else.
    // Standard output goes to a file, read as bytes: a test's capture of standard output takes
    // it for text, which on Windows would have its line ends checked.
    const std::string out = tempPath("listen-stdout.wav");
    const RunResult run = runCommand(VELMORA_SURVEY_PROGRAM, {module, "--listen", "2", "-o", "-"}, "", out);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const WavContents piped = readWav(readFile(out));
    EXPECT_EQ(piped.problem, "");
    EXPECT_TRUE(piped.samples == libxmpRendering(module, 2));
}

// --seconds S: 44100 x S samples, rounded to the nearest, or the whole song when it ends first.
TEST(SurveyProgram, ListenSecondsGiveTheirSamples) {
    const std::string module = writeModule("seconds.mod", twoVoices());
    const std::vector<std::int16_t> whole = libxmpRendering(module, 1);
    ASSERT_EQ(whole.size(), PATTERN_SAMPLES);
    struct Case {
        const char *seconds;
        std::size_t samples;
    };
    const Case cases[] = {
        {"1", 44100},
        {"2.5", 110250},
        {"0.01", 441},              // inside the first tick of 882 samples
        {"2.00002", 88201},         // 88200.882 rounds up
        {"0.00001134", 1},          // 0.50009 of a sample, the shortest length there is
        {"007.000", 7 * 44100},
        {"7.68", PATTERN_SAMPLES},  // 338688 samples, the song to its end
        {"100", PATTERN_SAMPLES},   // the song ends first
    };
    for (const Case &c : cases) {
        const WavContents wav = listened({module, "--listen", "1", "--seconds", c.seconds, "-o", tempPath("seconds.wav")});
        EXPECT_EQ(wav.problem, "") << c.seconds;
        ASSERT_EQ(wav.samples.size(), c.samples) << c.seconds;
        EXPECT_TRUE(std::equal(wav.samples.begin(), wav.samples.end(), whole.begin())) << c.seconds;
    }
}

TEST(SurveyProgram, ListenFailuresAndTheUsage) {
    const std::string module = writeModule("refused.mod", twoVoices());
    const std::string text = "Not a module at all.\n";
    const std::string notModule = writeBytes("text.mod", std::vector<std::uint8_t>(text.begin(), text.end()));
    const std::string output = tempPath("refused.wav");
    const std::string folder = tempPath("folder.wav");
    std::filesystem::create_directories(folder);
    const std::string usage = runCommand(VELMORA_SURVEY_PROGRAM, {"--help"}).out;
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string out;
    };
    const Case cases[] = {
        {{module, "--listen", "5", "-o", output}, 1, "ERROR: Specified channel does not exist.\n"},
        {{module, "--listen", "123456789012345678901234567890", "-o", output}, 1,
         "ERROR: Specified channel does not exist.\n"},
        {{notModule, "--listen", "1", "-o", output}, 1, "ERROR: libxmp does not know this file as a module.\n"},
        {{tempPath("missing.mod"), "--listen", "all", "-o", output}, 1, "ERROR: Could not open file.\n"},
        {{module, "--listen", "1", "-o", module}, 1, "ERROR: Output file is the module file.\n"},
        {{module, "--listen", "1", "-o", tempPath("no-such-folder/a.wav")}, 1, "ERROR: Could not open file for output.\n"},
        {{module, "--listen", "1", "-o", folder}, 1, "ERROR: Could not write " + folder + ": it is a directory.\n"},
        // A channel that is no number from 1, or missing.
        {{module, "-o", output, "--listen"}, 2, usage},
        {{module, "--listen", "0", "-o", output}, 2, usage},
        {{module, "--listen", "01", "-o", output}, 2, usage},
        {{module, "--listen", "-1", "-o", output}, 2, usage},
        {{module, "--listen", "1x", "-o", output}, 2, usage},
        {{module, "--listen", "All", "-o", output}, 2, usage},
        {{module, "--listen", "1", "--listen", "2", "-o", output}, 2, usage},
        // The WAV file goes where -o says, and -o belongs to --listen.
        {{module, "--listen", "1"}, 2, usage},
        {{module, "-o", output}, 2, usage},
        {{module, "--listen", "1", "-o"}, 2, usage},
        {{module, "--listen", "1", "-o", output, "-o", output}, 2, usage},
        // --seconds: a positive decimal number, with --listen.
        {{module, "--seconds", "2"}, 2, usage},
        {{module, "--listen", "1", "-o", output, "--seconds"}, 2, usage},
        {{module, "--listen", "1", "-o", output, "--seconds", "0"}, 2, usage},
        {{module, "--listen", "1", "-o", output, "--seconds", "0.00001133"}, 2, usage},  // under half a sample
        {{module, "--listen", "1", "-o", output, "--seconds", "-1"}, 2, usage},
        {{module, "--listen", "1", "-o", output, "--seconds", "1e3"}, 2, usage},
        {{module, "--listen", "1", "-o", output, "--seconds", ".5"}, 2, usage},
        {{module, "--listen", "1", "-o", output, "--seconds", "5."}, 2, usage},
        {{module, "--listen", "1", "-o", output, "--seconds", "1,5"}, 2, usage},
        {{module, "--listen", "1", "-o", output, "--seconds", "1", "--seconds", "2"}, 2, usage},
        // The roll is drawn with the table, which --listen does not print.
        {{module, "--listen", "1", "-o", output, "--roll", tempPath("roll.png")}, 2, usage},
    };
    for (const Case &c : cases) {
        const RunResult run = runCommand(VELMORA_SURVEY_PROGRAM, c.arguments);
        EXPECT_EQ(run.status, c.status) << c.out;
        EXPECT_EQ(run.out, c.out);
        EXPECT_FALSE(fileExists(output)) << c.out;
    }
    // The module refused as the WAV file is still the module.
    EXPECT_EQ(readFile(module).size(), buildModule(twoVoices()).size());
    EXPECT_FALSE(fileExists(tempPath("roll.png")));
}

// A write that fails, on a full disk or into a reader that has gone, fails the run and leaves
// no part of the file: an older file of that name stays as it was.
TEST(SurveyProgram, ListenOnAFullDiskOrIntoAClosedPipe) {
    SKIP_ON_WINDOWS("the disk is made full through POSIX's setrlimit");
    const std::string module = writeModule("full.mod", twoVoices());
    const std::string output = tempPath("full.wav");
    writeBytes("full.wav", std::vector<std::uint8_t>{'o', 'l', 'd'});
    const RunResult full = runCommandOnFullDisk(VELMORA_SURVEY_PROGRAM, {module, "--listen", "1", "-o", output}, 10000);
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.out, "ERROR: Could not write output.\n");
    EXPECT_EQ(readFile(output), "old");
    EXPECT_FALSE(fileExists(output + ".part0"));

    const RunResult gone = runCommandIntoClosedPipe(VELMORA_SURVEY_PROGRAM, {module, "--listen", "1", "-o", "-"});
    EXPECT_EQ(gone.status, 1);
    EXPECT_EQ(gone.err, "ERROR: Could not write output.\n");
}

// A song of 31 minutes, 82018560 samples (164 MB), is written in 128 MiB of address space: it is
// rendered and written a piece at a time.
TEST(SurveyProgram, ListenStreamsALongSong) {
    SKIP_ON_WINDOWS("the memory limit is set through POSIX's setrlimit");
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#endif
    const std::string module = writeModule("long.mod", longSong(12, false));
    const std::string output = tempPath("long.wav");
    const RunResult run = runCommandInMemory(VELMORA_SURVEY_PROGRAM, {module, "--listen", "3", "-o", output}, "",
                                             std::size_t{128} << 20);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(std::filesystem::file_size(output), 44 + 2 * 12 * LONG_PATTERN_SAMPLES);
    std::filesystem::remove(output);
}

// 128 positions of rows played 16 times: 128 x 16 x 6834880 samples, 3.9 days, far more than the
// 2147483629 samples (13 h 31 min) a WAV file's sizes can give. The song is refused once its
// length passes that, and nothing is written; with --seconds it is cut before.
TEST(SurveyProgram, ListenRefusesASoundLongerThanAWavFileHolds) {
    const std::string module = writeModule("endless.mod", longSong(128, true));
    const std::string output = tempPath("endless.wav");
    const RunResult run = runCommand(VELMORA_SURVEY_PROGRAM, {module, "--listen", "all", "-o", output});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "ERROR: The sound is longer than a WAV file can hold (13 h 31 min).\n");
    EXPECT_FALSE(fileExists(output));
    const WavContents cut = listened({module, "--listen", "all", "--seconds", "3", "-o", output});
    EXPECT_EQ(cut.problem, "");
    EXPECT_EQ(cut.samples.size(), 3u * 44100);
}

}  // namespace
