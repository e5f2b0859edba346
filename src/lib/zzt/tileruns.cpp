/*
 * Packs tiles into runs and unpacks them. appendRuns and runCount share forEachRun, so the count
 * cannot drift from the runs written.
 */
#include "lib/zzt/tileruns.hpp"

namespace zzt {

namespace {

constexpr std::size_t LONGEST_RUN = 255;  // ZZT reads a count of 0 as 256 but never writes one

// Calls emit(count, tile) for each run of the tiles from first up to last.
template <typename Emit>
void forEachRun(const Tile *first, const Tile *last, Emit emit) {
    while (first < last) {
        // A run starts with one tile, so its count is never 0. 300 equal tiles give runs of 255
        // and 45.
        const Tile *end = first + 1;
        while (end < last && static_cast<std::size_t>(end - first) < LONGEST_RUN && *end == *first) ++end;
        emit(static_cast<std::uint8_t>(end - first), *first);
        first = end;
    }
}

}  // namespace

void appendRuns(const Tile *first, const Tile *last, std::vector<std::uint8_t> &out) {
    forEachRun(first, last, [&out](std::uint8_t count, const Tile &tile) {
        out.push_back(count);
        out.push_back(tile.element);
        out.push_back(tile.colour);
    });
}

std::size_t runCount(const Tile *first, const Tile *last) {
    std::size_t runs = 0;
    forEachRun(first, last, [&runs](std::uint8_t, const Tile &) { ++runs; });
    return runs;
}

std::size_t decodeRuns(const std::uint8_t *data, std::size_t size, std::array<Tile, TILE_COUNT> &tiles,
                       std::size_t &tilesRead) {
    std::size_t used = 0;
    tilesRead = 0;
    // One or two leftover bytes are too few for a run and end the loop.
    while (tilesRead < TILE_COUNT && size - used >= RUN_SIZE) {
        const std::size_t count = data[used] == 0 ? 256 : data[used];
        const Tile tile{data[used + 1], data[used + 2]};
        for (std::size_t k = 0; k < count && tilesRead + k < TILE_COUNT; ++k) tiles[tilesRead + k] = tile;
        // The whole count is added, even past the board: 1490 plus a run of 20 gives 1510, which
        // still counts as complete.
        tilesRead += count;
        used += RUN_SIZE;
    }
    return tilesRead >= TILE_COUNT ? used : 0;
}

}  // namespace zzt
