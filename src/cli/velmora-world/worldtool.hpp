// velmora-world: puts ZZT-OOP code into a ZZT world (.ZZT) or a board to import (.BRD).
#ifndef VELMORA_WORLD_WORLDTOOL_HPP
#define VELMORA_WORLD_WORLDTOOL_HPP

#include <string>
#include <vector>

#include "lib/zzt/boardfile.hpp"

namespace world {

enum class OutputKind { World, Board, Code };  // .zzt, .brd, and .txt: the code as text

enum class Task {
    Pack,    // a new world or board holding the code
    Into,    // the code added to a board of an existing world
    Boards,  // the boards of an existing world listed
};

// What the command line asks for.
struct Settings {
    Task task = Task::Pack;
    std::string input;   // a file, or "-" for standard input
    std::string output;
    OutputKind kind = OutputKind::World;
    bool titleGiven = false;
    std::string title;   // as given, before any cut
    std::string world;   // --into or --boards: the existing world
    bool boardGiven = false;
    std::string board;   // --board: a number or a name, as given
    bool atGiven = false;
    int atX = 0;         // --at: 1..60
    int atY = 0;         // 1..25
    std::string objectName = "music";  // --name
    bool replace = false;
    bool loop = false;   // --loop: the code repeats for as long as the board is active
    bool compact = false;  // --compact: the code rewritten into fewer bytes that play the same
};

enum class CommandLine { Run, Help, Malformed };

// Checks the whole command line without touching any file. One of:
//   input -o FILE.zzt|FILE.brd|FILE.txt [--title TEXT] [--loop] [--compact]
//   input --into WORLD.zzt -o FILE.zzt [--board N|NAME] [--at X,Y] [--name NAME] [--replace] [--loop] [--compact]
//   --boards WORLD.zzt [--name NAME]
// with -o's name ending in .zzt, .brd or .txt in any case, each option at most once, --at naming a
// tile (1..60, 1..25) and --name a name of letters, digits and "_". The word after an option
// that takes a value is always its value; --help anywhere asks for the usage text. Fills
// settings only for Run.
CommandLine parseCommandLine(int argc, const char *const *argv, Settings &settings);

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
std::string boardTitle(const Settings &settings, bool &cut);

// Where things stand on the music board: ZZT's fresh board (a border of normal walls) with the
// title centred on row TITLE_ROW, the music object in the middle and the player below it.
constexpr int TITLE_ROW = 10;
constexpr int OBJECT_X = 30;
constexpr int OBJECT_Y = 12;
constexpr int PLAYER_X = 30;
constexpr int PLAYER_Y = 15;

// The board that plays the code: named title (at most zzt::BOARD_NAME_LIMIT bytes, which the
// caller keeps to), the player as stat 0 and the music object as stat 1 with code as it is
// stored (CR after each line).
zzt::Board musicBoard(const std::string &title, const std::string &code);

// The world around that board: board 0, the title screen, plays the tune; board 1, where play
// starts, is the same board. name is the world name (at most 8 characters).
std::vector<std::uint8_t> musicWorld(const std::string &name, const zzt::Board &board);

// The whole program: parses argv, reads the code, checks it, writes the file, gives the exit
// status.
int worldMain(int argc, char **argv);

}  // namespace world

#endif
