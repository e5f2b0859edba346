#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/velmora/commandline.hpp"

namespace {

TEST(ChannelNumber, ReadsLikeADecimalNarrowedToEightBits) {
    struct Case {
        const char *text;
        int expected;
    };
    const Case cases[] = {
        {"1", 1},
        {"32", 32},
        {" \t\n\v\f\r7", 7},  // leading white space of every kind is skipped
        {"+2", 2},
        {"-3", -3},
        {"2abc", 2},   // digits up to the first non-digit
        {"0", 0},
        {"abc", 0},    // no digits
        {"", 0},
        {"+-2", 0},    // one sign only
        {"- 2", 0},    // no blank after the sign
        {"128", -128},
        {"255", -1},
        {"256", 0},
        {"257", 1},
        {"300", 44},
        {"-129", 127},
        {"-257", -1},
        {"4294967297", 1},            // 2^32 + 1: no 32-bit wrap on the way
        {"18446744073709551617", 1},  // 2^64 + 1
        {"99999999999999999999", -1},  // 10^20 - 1; 10^20 is a multiple of 256
        {"-99999999999999999999", 1},
        {"000000000000000000000000000000003", 3},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(parseChannelNumber(c.text), c.expected) << '"' << c.text << '"';
    }
}

struct LineCase {
    std::vector<std::string> arguments;  // after the program's name
    CommandLine expected;
    int channel1 = 1;
    int channel2 = -1;
    SpeedMode speed = SPEED_NORMAL;
    int outputArg = -1;
};

CommandLine parse(const std::vector<std::string> &arguments, RunSettings &settings) {
    std::vector<const char *> argv = {"velmora"};
    for (const std::string &argument : arguments) argv.push_back(argument.c_str());
    return parseCommandLine(static_cast<int>(argv.size()), argv.data(), settings);
}

TEST(CommandLine, AcceptsOnlyTheGrammar) {
    using C = CommandLine;
    const LineCase cases[] = {
        {{}, C::Malformed},
        {{"--help"}, C::Help},
        {{"song.mod", "--help"}, C::Help},
        {{"song.mod", "-o", "--help"}, C::Help},  // the help pass sees option values too
        {{"song.mod", "-c", "0", "--help"}, C::Help},
        {{"song.mod"}, C::Run},
        {{"--slow", "song.mod"}, C::Malformed},  // the module must come first
        {{"-c", "1", "song.mod"}, C::Malformed},
        {{"--slow"}, C::Malformed},              // an option as argument 1: no module
        {{"-o", "out.txt"}, C::Malformed},
        {{"-c", "2"}, C::Malformed},
        {{"song.mod", "-c"}, C::Malformed},
        {{"song.mod", "-o"}, C::Malformed},
        {{"song.mod", "junk"}, C::Malformed},
        {{"song.mod", "--HELP"}, C::Malformed},  // options are case-sensitive
        {{"song.mod", "-c2"}, C::Malformed},
        {{"--HELP"}, C::Run},                    // ... so this is a module file name
        {{"song.mod", "-c", "1", "-c", "1"}, C::Malformed},
        {{"song.mod", "-c", "1", "-c", "2", "-c", "3"}, C::Malformed},
        {{"song.mod", "-c", "3", "-c", "1"}, C::Run, 3, 1},  // kept in the order given
        {{"song.mod", "-c", "1", "-c", "3"}, C::Run, 1, 3},
        {{"song.mod", "-c", "2"}, C::Run, 2},
        {{"song.mod", "--slow", "--slow"}, C::Run, 1, -1, SPEED_SLOW},
        {{"song.mod", "--fast", "--fast"}, C::Run, 1, -1, SPEED_FAST},
        {{"song.mod", "--slow", "--fast"}, C::Malformed},
        {{"song.mod", "--fast", "--slow"}, C::Malformed},
        {{"song.mod", "-o", "a.txt", "-o", "b.txt"}, C::Malformed},
        {{"song.mod", "-c", "0"}, C::Malformed},
        {{"song.mod", "-c", "abc"}, C::Malformed},
        {{"song.mod", "-c", "128"}, C::Malformed},
        {{"song.mod", "-c", "256"}, C::Malformed},
        {{"song.mod", "-c", "2", "-c", "-1"}, C::Malformed},
        {{"song.mod", "-c", "257"}, C::Run, 1},
        {{"song.mod", "-c", "2abc"}, C::Run, 2},
        {{"song.mod", "-c", "300"}, C::Run, 44},  // passes here, fails against the module
        {{"song.mod", "-c", "257", "-c", "1"}, C::Malformed},  // 257 is channel 1 too
        {{"song.mod", "-o", "--slow"}, C::Run, 1, -1, SPEED_NORMAL, 3},
        {{"song.mod", "-o", "-c"}, C::Run, 1, -1, SPEED_NORMAL, 3},
        {{"song.mod", "-c", "-o", "x"}, C::Malformed},  // "-o" is the channel value, read as 0
        {{"song.mod", "-c", "2", "-c", "1", "--fast", "-o", "x.txt"}, C::Run, 2, 1, SPEED_FAST, 8},
    };
    for (const LineCase &c : cases) {
        std::string shown;
        for (const std::string &argument : c.arguments) shown += " " + argument;
        RunSettings settings;
        ASSERT_EQ(parse(c.arguments, settings), c.expected) << "velmora" << shown;
        if (c.expected != CommandLine::Run) continue;
        EXPECT_EQ(settings.channel1, c.channel1) << shown;
        EXPECT_EQ(settings.channel2, c.channel2) << shown;
        EXPECT_EQ(settings.speed, c.speed) << shown;
        EXPECT_EQ(settings.outputArg, c.outputArg) << shown;
    }
}

TEST(CommandLine, ManySpeedOptionsNeitherWrapNorHideAMissingModule) {
    // 200 speed options after a module are a valid line; 200 of them alone lack the module.
    std::vector<std::string> arguments(200, "--slow");
    RunSettings settings;
    EXPECT_EQ(parse(arguments, settings), CommandLine::Malformed);
    arguments.insert(arguments.begin(), "song.mod");
    EXPECT_EQ(parse(arguments, settings), CommandLine::Run);
    EXPECT_EQ(settings.speed, SPEED_SLOW);
}

}  // namespace
