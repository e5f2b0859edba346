// velmora-survey's command line and the run sequence.
#ifndef VELMORA_SURVEY_PROGRAM_HPP
#define VELMORA_SURVEY_PROGRAM_HPP

#include "cli/common/ending.hpp"

namespace survey {

// What the command line asks for.
struct Settings {
    const char *input = nullptr;  // the module file
    const char *roll = nullptr;   // the PNG file of --roll, or null for none
};

// Checks the whole command line without touching any file. Fills settings only for Run.
CommandLine parseCommandLine(int argc, const char *const *argv, Settings &settings);

// The whole program: parses argv, reads the module, prints the table, gives the exit status.
int surveyMain(int argc, char **argv);

}  // namespace survey

#endif
