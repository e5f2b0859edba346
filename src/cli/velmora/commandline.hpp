// velmora's command line: what it asks for, and the usage text.
#ifndef VELMORA_CLI_VELMORA_COMMANDLINE_HPP
#define VELMORA_CLI_VELMORA_COMMANDLINE_HPP

#include <cstdint>

#include "cli/common/ending.hpp"
#include "lib/convert/timing.hpp"

// What the command line asks for.
struct RunSettings {
    std::int8_t channel1 = -1;        // first channel to convert, counting from 1
    std::int8_t channel2 = -1;        // second channel, or -1 for one channel only
    SpeedMode speed = SPEED_NORMAL;
    int outputArg = -1;               // index of the -o file name in argv, or -1
};

// Checks the whole command line, argument 1 being the module file, without touching any file.
// Fills settings only when the result is Run.
CommandLine parseCommandLine(int argc, const char *const *argv, RunSettings &settings);

// The value after -c as a channel number: white space, one sign and digits, the rest ignored,
// taken modulo 256 as a signed 8-bit number. No digits read as 0.
std::int8_t parseChannelNumber(const char *text);

// The usage text, printed for --help and for a malformed command line.
extern const char *const USAGE_TEXT;

#endif
