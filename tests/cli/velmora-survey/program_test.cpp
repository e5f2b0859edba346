// velmora-survey run whole: its table, every cut of a module, and every way it fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/survey/modules.hpp"
#include "support.hpp"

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
