// velmora-world's work on an existing world: which board, where the music object goes, and
// every reason to leave the world alone.
#ifndef VELMORA_WORLD_INTOWORLD_HPP
#define VELMORA_WORLD_INTOWORLD_HPP

#include <cstddef>
#include <string>
#include <vector>

#include "lib/zzt/storedworld.hpp"

namespace world {

// The name the music object gets unless the command line gives another.
extern const char *const DEFAULT_OBJECT_NAME;

// True for a name ZZT can find an object by: letters, digits and "_", at least one.
bool validObjectName(const std::string &name);

// The name of an object whose code is this, as ZZT reads it: the word after an "@" at the very
// start, in capitals, up to the first character that is not a letter, a digit, ":" or "_".
// Empty when the code does not start with "@".
std::string objectName(const std::string &code);

// Whether the stat at index is an object: element 36 on the stat's tile.
bool isObject(const zzt::StoredBoard &board, std::size_t index);

// The indexes of the board's objects (element 36 on the stat's tile) that answer to name, in
// any case; an object bound to another's code answers to that code's name.
std::vector<std::size_t> objectsNamed(const zzt::StoredBoard &board, const std::string &name);

// What stands at (x, y): true when the tile is empty and no stat stands on it.
bool freeTile(const zzt::StoredBoard &board, int x, int y);

// The free tile where an object is the least in the way of play, false when there is none.
// Walls (solid and normal) and the board's edge close a tile in; anything else may be walked
// on, pushed or picked up, and so may a wall of a kind and colour that an object of the board
// changes with #change. The tile chosen closes no way through (the open tiles around it
// stay joined around it), then has the fewest open neighbours (walled in, then the end of a
// dead end, then a corner), then lies farthest from the player, then last in row order.
bool quietTile(const zzt::StoredBoard &board, int &x, int &y);

// The warning that objects of the board play music of their own: their names, places and
// #play lines (however ZZT reaches its play command), leaving out the stat at except, the
// music object. Empty when no other object plays.
std::string boardMusicWarning(const zzt::StoredBoard &board, std::size_t number, std::size_t except);

// The board that --board names: a number as --boards lists it, or an exact name. False with a
// message (naming the file at path and ending in the list of boards) when it names none or
// more than one.
bool pickBoard(const zzt::StoredWorld &world, const std::string &path, const std::string &wanted, std::size_t &number, std::string &refusal);

// The lines of --boards: one per board, its number, bytes used, stats used, whether it holds
// an object of that name, and its name. Ends with a line end.
std::string boardList(const zzt::StoredWorld &world, const std::string &objectName);

// The message for a world that cannot be read, naming the file and the board.
std::string readingRefusal(const std::string &path, const zzt::WorldReading &reading);

// The object's code as stored: a first line "@name", then the lines, each followed by a CR.
// A first line that names the object already gives way to the new name.
std::string namedCode(const std::string &name, const std::vector<std::string> &lines);

}  // namespace world

#endif
