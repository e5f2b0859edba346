// ZZT 3.2's board record and world file, as written by the game's editor.
//
// All numbers are little-endian. str[N] is a Pascal string: a length byte (0..N), then N bytes
// of storage, zero past the length.
//
// World file (.ZZT): a 512-byte header, then board 0, 1, 2 ... as board records, nothing between
// them and nothing after the last.
//   offset size  field
//        0    2  format marker, always -1 (FF FF)
//        2    2  board count field: number of boards - 1
//        4    2  ammo
//        6    2  gems
//        8    7  keys, one bool each: blue, green, cyan, red, purple, yellow, white
//       15    2  health (100 in a fresh world)
//       17    2  current board: where play starts, at most the board count field
//       19    2  torches
//       21    2  torch ticks left
//       23    2  energizer ticks left
//       25    2  unused
//       27    2  score
//       29   21  world name, str[20]: the file's base name in capitals; P reloads NAME.ZZT
//       50  210  10 flags, str[20] each
//      260    2  seconds used on the current board
//      262    2  hundredths counter of the above
//      264    1  saved-game flag (0: ZZT's editor refuses a saved game)
//      265  247  zeros up to the first board
//
// Board record (each board of a world, and the whole of a .BRD export):
//   offset size  field
//        0    2  length: the bytes that follow (uint16, exact; ZZT holds at most 20000)
//        2   51  board name, str[50]
//       53  3*r  tiles: r runs of (count 1..255, element, colour), 1500 tiles in all, row by
//                row from (1, 1) to (60, 25); runs go on across row ends
//   then    86  board info:
//             0    1  maximum player shots (255 in a fresh board)
//             1    1  dark
//             2    4  neighbour boards north, south, west, east (0 = none)
//             6    1  re-enter when zapped
//             7   59  message on the bottom line, str[58] (saved games only)
//            66    2  player re-entry x, y
//            68    2  time limit in seconds (0 = none)
//            70   16  unused
//   then     2  stat count field: number of stats - 1 (stat 0 is the player)
//   then, for each stat, 33 bytes and its code:
//             0    2  x, y (1..60, 1..25); the tile there holds the stat's element
//             2    4  step x, step y (int16 each)
//             6    2  cycle: game ticks between turns
//             8    3  P1, P2, P3 (an object's P1 is its character, P2 its lock)
//            11    4  follower, leader stat index (int16 each, -1 = none)
//            15    2  element and colour under the stat
//            17    4  code pointer, a memory address: 0
//            21    2  current instruction: byte offset into the code, -1 = halted
//            23    2  code length; the code bytes follow the record
//            25    8  unused
#ifndef VELMORA_ZZT_BOARDFILE_HPP
#define VELMORA_ZZT_BOARDFILE_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/zzt/tileruns.hpp"

namespace zzt {

constexpr int BOARD_WIDTH = 60;
constexpr int BOARD_HEIGHT = 25;

// ZZT rebuilds the current board's record in a work buffer of this many bytes, with no bounds
// check, whenever it leaves the board: the most a board's length prefix may count.
constexpr std::size_t BOARD_LIMIT = 20000;

// ZZT's tables hold this many stats on a board, the player included, and this many boards.
constexpr std::size_t STAT_LIMIT = 151;
constexpr std::size_t BOARD_COUNT_LIMIT = 101;

// Sizes of the fixed parts of the layout above.
constexpr std::size_t WORLD_HEADER_SIZE = 512;
constexpr std::size_t INFO_SIZE = 86;
constexpr std::size_t STAT_SIZE = 33;

// Capacities of the strings of the format.
constexpr std::size_t BOARD_NAME_LIMIT = 50;
constexpr std::size_t WORLD_NAME_LIMIT = 20;
constexpr std::size_t MESSAGE_LIMIT = 58;

// Element numbers.
constexpr std::uint8_t EMPTY = 0;
constexpr std::uint8_t PLAYER = 4;
constexpr std::uint8_t SOLID_WALL = 21;
constexpr std::uint8_t NORMAL_WALL = 22;
constexpr std::uint8_t OBJECT = 36;
constexpr std::uint8_t WHITE_TEXT = 53;  // white on black; the colour byte is the character

// The 86 bytes after the tiles. Starts as ZZT's fresh board has it.
struct BoardInfo {
    std::uint8_t maxShots = 255;
    bool dark = false;
    std::array<std::uint8_t, 4> neighbours{};  // north, south, west, east; 0 = none
    bool reenterWhenZapped = false;
    std::string message;                        // at most MESSAGE_LIMIT bytes
    std::uint8_t reenterX = 0;
    std::uint8_t reenterY = 0;
    std::int16_t timeLimit = 0;                 // seconds, 0 = none
};

// A stat with its code. Starts as ZZT's player (stat 0) has it.
struct Stat {
    std::uint8_t x = 1;  // 1..60
    std::uint8_t y = 1;  // 1..25
    std::int16_t stepX = 0;
    std::int16_t stepY = 0;
    std::int16_t cycle = 1;
    std::uint8_t p1 = 0;
    std::uint8_t p2 = 0;
    std::uint8_t p3 = 0;
    std::int16_t follower = -1;
    std::int16_t leader = -1;
    Tile under;
    std::int16_t instruction = 0;  // byte offset into the code, -1 = halted
    std::string code;              // stored as it stands: lines end with CR alone
};

struct Board {
    std::string name;  // at most BOARD_NAME_LIMIT bytes
    std::array<Tile, TILE_COUNT> tiles{};
    BoardInfo info;
    std::vector<Stat> stats;  // stat 0 is the player

    // The tile at (x, y), x = 1..60, y = 1..25.
    Tile &at(int x, int y) { return tiles[static_cast<std::size_t>((y - 1) * BOARD_WIDTH + (x - 1))]; }
    const Tile &at(int x, int y) const {
        return tiles[static_cast<std::size_t>((y - 1) * BOARD_WIDTH + (x - 1))];
    }
};

// The 512-byte header's fields. Starts as ZZT's fresh world has it.
struct WorldInfo {
    std::int16_t ammo = 0;
    std::int16_t gems = 0;
    std::array<bool, 7> keys{};
    std::int16_t health = 100;
    std::int16_t currentBoard = 0;
    std::int16_t torches = 0;
    std::int16_t torchTicks = 0;
    std::int16_t energizerTicks = 0;
    std::int16_t score = 0;
    std::string name;                    // at most WORLD_NAME_LIMIT bytes
    std::array<std::string, 10> flags;   // at most WORLD_NAME_LIMIT bytes each
    std::int16_t boardSeconds = 0;
    std::int16_t boardHundredths = 0;
    bool savedGame = false;
};

// The writers check nothing: the caller keeps every string within its capacity, every stat's
// code within 32767 bytes, at most 151 stats, and the record within 65535 bytes (the size a
// length prefix can count; recordSize() tells it beforehand).

// The bytes that a board's length prefix counts.
std::size_t recordSize(const Board &board);

// The board record: the length prefix and the board. This is also the whole of a .BRD file.
std::vector<std::uint8_t> boardRecord(const Board &board);

// The stat's 33-byte record followed by its code, appended to out.
void appendStat(std::vector<std::uint8_t> &out, const Stat &stat);

// A world file: the header, then the boards in order (board 0 first). The caller gives at least
// one board and sets info.currentBoard to one of them.
std::vector<std::uint8_t> worldFile(const WorldInfo &info, const std::vector<Board> &boards);

}  // namespace zzt

#endif
