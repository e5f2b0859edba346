// What velmora-world is asked to do, and the whole of it done as far as memory goes: the code
// read and checked, packed into a new world, board or text file or added to an existing world,
// with the warnings and the report that go with it. The files are written last, and only when
// nothing was refused.
#ifndef VELMORA_WORLD_JOB_HPP
#define VELMORA_WORLD_JOB_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "lib/base/failure.hpp"
#include "lib/world/intoworld.hpp"

namespace world {

enum class OutputKind { World, Board, Code };  // .zzt, .brd, and .txt: the code as text

enum class Task {
    Pack,    // a new world or board holding the code
    Into,    // the code added to a board of an existing world
    Boards,  // the boards of an existing world listed
};

// The job: its files and options, as a command line gives them.
struct Job {
    Task task = Task::Pack;
    std::string input;   // a file, or "-" for standard input
    std::string output;
    OutputKind kind = OutputKind::World;
    bool titleGiven = false;
    std::string title;   // as given, before any cut
    std::string world;   // Into or Boards: the existing world
    bool boardGiven = false;
    std::string board;   // Into: a number or a name, as given
    bool atGiven = false;
    int atX = 0;         // 1..60: the tile for the object
    int atY = 0;         // 1..25
    std::string objectName = DEFAULT_OBJECT_NAME;
    bool replace = false;  // the code of the object of that name is replaced
    bool loop = false;     // the code repeats for as long as the board is active
    bool compact = false;  // the code rewritten into fewer bytes that play the same
};

// What a job makes: the bytes of its file (and of the backup of the world it replaces), and
// what the user is told. Each warning is a sentence without "Warning: " and without a line end.
struct Made {
    std::string path;
    std::vector<std::uint8_t> bytes;
    bool backupWanted = false;  // the output replaces the world read
    std::string backupPath;
    std::vector<std::uint8_t> backupBytes;
    std::vector<std::string> warnings;  // in the order they are to be shown
    std::string report;                 // lines, each ending with a line end
};

// Does a Pack or Into job in memory: reads the code and the world, refuses what ZZT could not
// run or hold, and fills made. Writes no file.
Failure makeFiles(const Job &job, Made &made);

// Writes what makeFiles made: the backup first, so that whatever fails the world is still
// there under one of the names, then the output. Each file appears whole or not at all.
Failure writeFiles(const Made &made);

// A Boards job: the list of the world's boards, ending with a line end.
Failure listBoards(const Job &job, std::string &list);

}  // namespace world

#endif
