// A board's 1500 tiles as ZZT stores them: runs of equal tiles.
//
// Each run is 3 bytes: count, element, colour. The runs go row by row from (1, 1) to (60, 25)
// and carry on across row ends. ZZT writes counts of 1..255 and reads a count of 0 as 256.
#ifndef VELMORA_ZZT_TILERUNS_HPP
#define VELMORA_ZZT_TILERUNS_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zzt {

constexpr std::size_t TILE_COUNT = 1500;
constexpr std::size_t RUN_SIZE = 3;

struct Tile {
    std::uint8_t element = 0;
    std::uint8_t colour = 0;
    bool operator==(const Tile &other) const { return element == other.element && colour == other.colour; }
    bool operator!=(const Tile &other) const { return !(*this == other); }
};

// The runs of the tiles from first up to last, as ZZT's editor writes them: each run as long
// as the tiles stay equal, at most 255.
void appendRuns(const Tile *first, const Tile *last, std::vector<std::uint8_t> &out);

// How many runs appendRuns writes for those tiles.
std::size_t runCount(const Tile *first, const Tile *last);

// The tiles of the runs that start at data and end at most size bytes later, as ZZT reads them:
// runs up to the one that reaches TILE_COUNT, of which ZZT keeps the tiles up to the board's
// last and drops the rest of its count. Gives the bytes the runs take, or 0 when they do not
// reach TILE_COUNT before size runs out; tilesRead then tells how many tiles they did add up to.
std::size_t decodeRuns(const std::uint8_t *data, std::size_t size, std::array<Tile, TILE_COUNT> &tiles,
                       std::size_t &tilesRead);

}  // namespace zzt

#endif
