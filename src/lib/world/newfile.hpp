// The code packed into a new file: a world that plays it on its title screen, a board to
// import in ZZT's editor, or the code itself as text.
#ifndef VELMORA_WORLD_NEWFILE_HPP
#define VELMORA_WORLD_NEWFILE_HPP

#include <string>

#include "lib/base/failure.hpp"

namespace world {

struct Job;
struct Made;
struct MusicCode;

// A name for the output file that ZZT, running under DOS, can open: its base name (without
// folder and extension) is 1 to 8 letters, digits or "-".
struct DosName {
    bool valid;              // the output's own base name is such a name
    std::string suggestion;  // that name in capitals, or one made from it: the characters
                             // ZZT allows, in capitals, at most 8; "UNTITLED" if none is left
};
DosName dosName(const std::string &outputPath);

// The title the board gets: the given one, or the input's name without folder and extension
// ("untitled" for standard input or an empty name), cut to what a board name holds. cut tells
// whether anything was cut off.
std::string boardTitle(const Job &job, bool &cut);

// A Pack job's file, its warnings and its report. Refused: a board too large for ZZT (text is
// no board: its size is only reported).
Failure packNewFile(const Job &job, const MusicCode &music, Made &made);

}  // namespace world

#endif
