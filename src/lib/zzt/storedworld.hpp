// An existing ZZT 3.2 world, read so that writing it back unchanged gives the very same bytes.
//
// The layout is the one of boardfile.hpp. Everything the game or another editor may have left
// is kept as it was read: the header's unused bytes, string bytes past their lengths, the
// board info's unused bytes, each stat's whole 33-byte record (code pointers and unused bytes
// included), bound code (a negative code length: no bytes follow, the stat runs the code of the
// stat whose index it names), a last tile run that counts past the board's 1500 tiles (ZZT
// drops the rest of its count), bytes that a board's length prefix counts after its last stat,
// and bytes after the last board. A change re-encodes only what it changes: the run that holds
// a changed tile, and the length prefix and stat count of a board that gains a stat.
#ifndef VELMORA_ZZT_STOREDWORLD_HPP
#define VELMORA_ZZT_STOREDWORLD_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/zzt/boardfile.hpp"

namespace zzt {

struct StoredStat {
    std::array<std::uint8_t, STAT_SIZE> record{};  // as read
    std::string code;  // the bytes after the record: as many as a positive code length counts

    int x() const { return record[0]; }
    int y() const { return record[1]; }
    std::int16_t codeLength() const;
    // The stat's own code is replaced; it starts again at its first byte.
    void setCode(const std::string &newCode);
};

struct StoredBoard {
    std::array<std::uint8_t, 1 + BOARD_NAME_LIMIT> nameField{};  // str[50], as read
    std::vector<std::uint8_t> runs;                              // the tile runs, as read
    std::array<Tile, TILE_COUNT> tiles{};                        // what the runs decode to
    std::array<std::uint8_t, INFO_SIZE> info{};
    std::vector<StoredStat> stats;    // stat 0 is the player
    std::vector<std::uint8_t> rest;   // what the length prefix counts after the last stat

    // The name up to its length byte.
    std::string name() const;
    // The tile at (x, y), x = 1..60, y = 1..25.
    const Tile &at(int x, int y) const;
    // Sets the tile at (x, y), re-encoding only the run that holds it; a last run that counts
    // past the board's end is re-encoded up to the last tile.
    void setTile(int x, int y, const Tile &tile);
    // The code the stat at index runs: its own, or that of the stat its negative code length
    // binds it to (an earlier stat other than the player, itself bound or not). Empty for no
    // code or a binding that names no such stat.
    const std::string &code(std::size_t index) const;
    // The stat whose bytes that code is: index itself for a stat with its own code (or none), the
    // end of a chain of bindings for a bound one; stats.size() for a binding that names no such
    // stat.
    std::size_t codeHolder(std::size_t index) const;
    // The bytes the board's length prefix counts.
    std::size_t recordSize() const;
};

struct StoredWorld {
    std::array<std::uint8_t, WORLD_HEADER_SIZE> header{};  // as read
    std::vector<StoredBoard> boards;                       // board 0 first
    std::vector<std::uint8_t> rest;                        // what follows the last board

    bool savedGame() const;
    // The world name up to its length byte: the name of the file ZZT reloads it from.
    std::string name() const;
};

// What can keep a file from being read as a world, and where.
enum class WorldProblem {
    None,
    NotAWorld,       // shorter than the header, or a format marker other than -1
    BoardCount,      // a board count field outside 0..100
    BoardPastEnd,    // a board's length prefix, or the bytes it counts, run past the file's end
    Tiles,           // the runs do not reach 1500 tiles within the board's length
    InfoPastBoard,   // the board info or the stat count field runs past the board's length
    StatCount,       // a stat count field outside 0..150
    StatPastBoard,   // a stat's record or code runs past the board's length
    Binding,         // a stat's code length binds it to a stat that does not come before it
};

struct WorldReading {
    WorldProblem problem = WorldProblem::None;
    std::size_t board = 0;   // the board it was found on
    std::string boardName;   // its name, when the board was read that far
    long value = 0;          // BoardCount, StatCount: the field; Tiles: the tiles counted;
                             // BoardPastEnd: the length prefix,
                             // -1 when the file ends inside it; StatPastBoard, Binding: the
                             // stat index
    std::size_t left = 0;    // BoardPastEnd: the bytes the file has left after the prefix;
                             // Binding: the stat the code length names
};

// Reads a world file. On a problem, world is unspecified.
WorldReading readStoredWorld(const std::vector<std::uint8_t> &file, StoredWorld &world);

// The world's file: the same bytes as were read, with the changes made since. The caller keeps
// each board within 65535 bytes and 151 stats.
std::vector<std::uint8_t> storedWorldFile(const StoredWorld &world);

}  // namespace zzt

#endif
