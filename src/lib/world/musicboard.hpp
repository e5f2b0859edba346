// The music object as velmora-world makes it, and the board and world of a new file that hold it.
#ifndef VELMORA_WORLD_MUSICBOARD_HPP
#define VELMORA_WORLD_MUSICBOARD_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "lib/zzt/boardfile.hpp"

namespace world {

// Where things stand on the music board: ZZT's fresh board (a border of normal walls) with the
// title centred on row TITLE_ROW, the music object in the middle and the player below it.
constexpr int TITLE_ROW = 10;
constexpr int OBJECT_X = 30;
constexpr int OBJECT_Y = 12;
constexpr int PLAYER_X = 30;
constexpr int PLAYER_Y = 15;

// The music object's tile, as on the music board and wherever it is added to a world.
constexpr zzt::Tile MUSIC_OBJECT_TILE{zzt::OBJECT, 0x0F};  // bright white on black

// The music object at (x, y) with code as it is stored (CR after each line): the music note
// character, ZZT's cycle for a new object (the code sets its own).
zzt::Stat musicObject(int x, int y, const std::string &code);

// The board that plays the code: named title (at most zzt::BOARD_NAME_LIMIT bytes, which the
// caller keeps to), the player as stat 0 and the music object as stat 1 with code as it is
// stored (CR after each line).
zzt::Board musicBoard(const std::string &title, const std::string &code);

// The world around that board: board 0, the title screen, plays the tune; board 1, where play
// starts, is the same board. name is the world name (at most 8 characters).
std::vector<std::uint8_t> musicWorld(const std::string &name, const zzt::Board &board);

}  // namespace world

#endif
