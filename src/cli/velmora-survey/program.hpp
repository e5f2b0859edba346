// velmora-survey's command line and the run sequence.
#ifndef VELMORA_SURVEY_PROGRAM_HPP
#define VELMORA_SURVEY_PROGRAM_HPP

#include <cstdint>

#include "cli/common/ending.hpp"
#include "lib/listen/listen.hpp"

namespace survey {

// What the command line asks for.
struct Settings {
    const char *input = nullptr;  // the module file
    const char *roll = nullptr;   // the PNG file of --roll, or null for none
    // --listen: the channel heard, 1 up, or listening::EVERY_CHANNEL for all of them, into
    // the WAV file of -o ("-" for standard output), for at most sampleLimit samples (--seconds).
    bool listen = false;
    int channel = listening::EVERY_CHANNEL;
    const char *output = nullptr;
    std::uint64_t sampleLimit = UINT64_MAX;
};

// Checks the whole command line without touching any file. Fills settings only for Run.
CommandLine parseCommandLine(int argc, const char *const *argv, Settings &settings);

// The whole program: parses argv, reads the module, prints the table (or writes the WAV file of
// --listen), gives the exit status.
int surveyMain(int argc, char **argv);

}  // namespace survey

#endif
