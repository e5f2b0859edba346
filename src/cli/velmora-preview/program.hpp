// velmora-preview's command line and the run sequence.
#ifndef VELMORA_PREVIEW_PROGRAM_HPP
#define VELMORA_PREVIEW_PROGRAM_HPP

#include "cli/common/ending.hpp"
#include "lib/zzt/gameclock.hpp"

namespace preview {

// What the command line asks for.
struct Settings {
    const char *input = nullptr;   // the code file, "-" for standard input
    const char *output = nullptr;  // the WAV file, or null for none
    const char *roll = nullptr;    // --roll: the piano roll's PNG file, or null for none
    int speed = zzt::DEFAULT_SPEED;
    int start = 0;                 // --start: CurrentTick's start value for the WAV and the roll
    bool startGiven = false;
    bool allSpeeds = false;        // --speeds: the table for speeds 1 to 8
    int passes = 1;                // --passes: 1 to PASS_LIMIT, more than 1 only for code that loops
};

constexpr int PASS_LIMIT = 99;

// Checks the whole command line without touching any file. Fills settings only for Run.
CommandLine parseCommandLine(int argc, const char *const *argv, Settings &settings);

// The whole program: parses argv, reads and checks the code, plays it, gives the exit status.
int previewMain(int argc, char **argv);

}  // namespace preview

#endif
