// velmora-world's command line: the job it asks for, and the usage text.
#ifndef VELMORA_CLI_VELMORA_WORLD_COMMANDLINE_HPP
#define VELMORA_CLI_VELMORA_WORLD_COMMANDLINE_HPP

#include <string>

#include "cli/common/ending.hpp"
#include "lib/world/job.hpp"

// Checks the whole command line without touching any file. One of:
//   input -o FILE.zzt|FILE.brd|FILE.txt [--title TEXT] [--loop] [--compact]
//   input --into WORLD.zzt -o FILE.zzt [--board N|NAME] [--at X,Y] [--name NAME] [--replace] [--loop] [--compact]
//   --boards WORLD.zzt [--name NAME]
// with -o's name ending in .zzt, .brd or .txt in any case, each option at most once, --at naming a
// tile (1..60, 1..25) and --name a name of letters, digits and "_". The word after an option
// that takes a value is always its value; --help anywhere asks for the usage text. Fills job
// only for Run.
CommandLine parseCommandLine(int argc, const char *const *argv, world::Job &job);

// The usage text, printed for --help and for a malformed command line.
std::string usageText();

#endif
