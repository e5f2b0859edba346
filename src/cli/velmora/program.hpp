// The command line and the run sequence.
#ifndef VELMORA_CLI_VELMORA_PROGRAM_HPP
#define VELMORA_CLI_VELMORA_PROGRAM_HPP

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

enum class CommandLine { Run, Help, Malformed };

// Checks the whole command line, argument 1 being the module file, without touching any file.
// Fills settings only when the result is Run.
CommandLine parseCommandLine(int argc, const char *const *argv, RunSettings &settings);

// The value after -c as a channel number: white space, one sign and digits, the rest ignored,
// taken modulo 256 as a signed 8-bit number. No digits read as 0.
std::int8_t parseChannelNumber(const char *text);

struct Mod;

// Writes the ZZT-OOP text of the whole song to playOutput: "#cycle 4", one group of #play
// lines per song position, each opened by a line break, and the final line end, all of it
// handed to the stream before it returns. mod holds the patterns of one channel, or of two when
// twoChannels is set.
void writeSong(Mod &mod, bool twoChannels, SpeedMode speed);

// Prints the usage text on standard output and ends the process with the given status.
[[noreturn]] void printUsage(int status);

// The whole program: parses argv, reads the module, converts it, gives the exit status.
int velmoraMain(int argc, char **argv);

#endif
