/*
 * Turns argv into a RunSettings in two passes: one looks for --help, the next reads the options
 * into a local copy. That copy reaches the caller only after the checks on argument count and
 * channels have passed. Channel values go through parseChannelNumber, which wraps large numbers
 * instead of rejecting them, so the range check comes afterwards. No upper channel limit is tested
 * here.
 */
#include "cli/velmora/commandline.hpp"

#include <cstring>

const char *const USAGE_TEXT =
    "velmora - Converts .mod music to the equivalent ZZT-OOP #play commands\n"
    "Usage: velmora file.mod [options]\n"
    "Options:\n"
    "  -c N     Include channel number N in the conversion. No more than 2 channels\n"
    "           may be included.\n"
    "  --fast   Makes the conversion play twice as fast as it normally would. Notes\n"
    "           may be dropped if multiple channels are in the conversion.\n"
    "           Cannot be combined with --slow.\n"
    "  --help   Print this page.\n"
    "  -o FILE  Write the ZZT-OOP code to the specified file.\n"
    "  --slow   Makes the conversion play half as fast as it normally would.\n"
    "           Cannot be combined with --fast.\n";

namespace {

bool same(const char *argument, const char *option) { return std::strcmp(argument, option) == 0; }

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

std::int8_t parseChannelNumber(const char *text) {
    while (isBlank(*text)) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    // Only the value modulo 256 survives the narrowing, so keep just that: a digit string of
    // any length gives the exact result.
    unsigned value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) value = (value * 10 + unsigned(*text - '0')) % 256;
    // The second modulo keeps "-0" at 0 instead of 256; "-3" becomes 253, which the next line maps
    // back to -3.
    if (negative) value = (256 - value) % 256;
    return static_cast<std::int8_t>(value > 127 ? int(value) - 256 : int(value));
}

CommandLine parseCommandLine(int argc, const char *const *argv, RunSettings &settings) {
    for (int i = 1; i < argc; ++i) {
        // A pass of its own lets --help win over an earlier mistake, and even when it stands as
        // the value of -c or -o.
        if (same(argv[i], "--help")) return CommandLine::Help;
    }

    RunSettings parsed;
    // Arguments the line needs: the program's name and the module, plus one per speed
    // option and two per option with a value. Falls short of argc only when the module
    // file name is missing.
    int expectedArgs = 2;
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        if (same(argument, "--slow")) {
            if (parsed.speed == SPEED_FAST) return CommandLine::Malformed;
            parsed.speed = SPEED_SLOW;
            expectedArgs += 1;
        } else if (same(argument, "--fast")) {
            if (parsed.speed == SPEED_SLOW) return CommandLine::Malformed;
            parsed.speed = SPEED_FAST;
            expectedArgs += 1;
        } else if (same(argument, "-c")) {
            if (i + 1 == argc) return CommandLine::Malformed;
            const std::int8_t channel = parseChannelNumber(argv[i + 1]);
            if (parsed.channel1 == -1) {
                parsed.channel1 = channel;
            } else if (parsed.channel2 == -1) {
                parsed.channel2 = channel;
            } else {
                return CommandLine::Malformed;
            }
            // Text such as "255" wraps to -1, the mark of an unset channel, so it must be refused
            // before another -c is read.
            if (channel < 1) return CommandLine::Malformed;
            expectedArgs += 2;
            ++i;
        } else if (same(argument, "-o")) {
            if (i + 1 == argc || parsed.outputArg != -1) return CommandLine::Malformed;
            parsed.outputArg = i + 1;
            expectedArgs += 2;
            // Stepping over the value keeps a file name such as "--slow" from being read as an
            // option.
            ++i;
        } else if (i != 1) {
            return CommandLine::Malformed;
        }
    }

    // For "velmora --fast", argc is 2 but 3 arguments are needed.
    if (expectedArgs > argc) return CommandLine::Malformed;
    // Without -c, channel 1 is converted.
    if (parsed.channel1 < 1) parsed.channel1 = 1;
    if (parsed.channel1 == parsed.channel2) return CommandLine::Malformed;
    settings = parsed;
    return CommandLine::Run;
}
