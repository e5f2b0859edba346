#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "lib/zzt/storedworld.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A world of two boards as ZZT's editor writes it, then with bytes that only another program
// or a saved game leaves: in the header's unused field and end, past the world name's length,
// in a board's name storage and unused info, in the player's unused stat bytes and code
// pointer, and after the last board.
Bytes worldWithLeftovers() {
    zzt::Board first;
    first.name = "First";
    first.at(5, 5) = {zzt::NORMAL_WALL, 0x0E};
    zzt::Stat object;
    object.x = 2;
    object.code = "@thing\r#end\r";
    first.at(2, 1) = {zzt::OBJECT, 0x0F};
    first.stats = {zzt::Stat(), object};
    first.at(1, 1) = {zzt::PLAYER, 0x1F};
    zzt::Board second = first;
    second.name = "Second";
    zzt::WorldInfo info;
    info.name = "LEFT";
    Bytes bytes = zzt::worldFile(info, {first, second});
    bytes[25] = 0x42;          // the header's unused field
    bytes[29 + 10] = 'q';      // past the world name's length
    bytes[400] = 0x99;         // the header's unused end
    bytes[512 + 2 + 30] = 'n'; // past the first board's name
    const std::size_t info0 = 512 + 2 + 51 + 3 * zzt::runCount(first.tiles.data(), first.tiles.data() + 1500);
    bytes[info0 + 75] = 0x77;  // the board info's unused bytes
    bytes[info0 + 88 + 18] = 0x12;  // the player's code pointer
    bytes[info0 + 88 + 30] = 0x34;  // the player's unused bytes
    bytes.insert(bytes.end(), {'e', 'n', 'd'});
    return bytes;
}

// A world of one board as stored: a 512-byte header (board count 0xFFFF is ZZT's marker, the
// rest zero), then the board's length, its 51 name bytes, these tile runs, this board info and
// the player's stat alone.
Bytes worldOfOneBoard(const Bytes &runs, const Bytes &info) {
    Bytes file(512, 0);
    file[0] = file[1] = 0xFF;
    Bytes board(51, 0);
    board.insert(board.end(), runs.begin(), runs.end());
    board.insert(board.end(), info.begin(), info.end());
    board.insert(board.end(), {0, 0});  // the player alone
    Bytes player(33, 0);
    player[0] = player[1] = 1;
    board.insert(board.end(), player.begin(), player.end());
    file.push_back(static_cast<std::uint8_t>(board.size() & 0xFF));
    file.push_back(static_cast<std::uint8_t>(board.size() >> 8));
    file.insert(file.end(), board.begin(), board.end());
    return file;
}

TEST(StoredWorld, ReadingAndWritingBackGivesTheSameBytes) {
    const Bytes bytes = worldWithLeftovers();
    zzt::StoredWorld world;
    ASSERT_EQ(zzt::readStoredWorld(bytes, world).problem, zzt::WorldProblem::None);
    ASSERT_EQ(world.boards.size(), 2u);
    EXPECT_EQ(world.boards[0].name(), "First");
    EXPECT_EQ(world.boards[1].name(), "Second");
    EXPECT_EQ(world.boards[0].at(5, 5), (zzt::Tile{zzt::NORMAL_WALL, 0x0E}));
    EXPECT_EQ(world.boards[0].code(1), "@thing\r#end\r");
    EXPECT_EQ(zzt::storedWorldFile(world), bytes);
}

TEST(StoredWorld, EveryCutBeforeTheEndOfTheLastBoardIsRefused) {
    const Bytes whole = worldWithLeftovers();
    const std::size_t lastBoardEnd = whole.size() - 3;  // the three bytes after it are extra
    for (std::size_t size = 0; size <= whole.size(); ++size) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        zzt::StoredWorld world;
        const zzt::WorldReading reading = zzt::readStoredWorld(cut, world);
        if (size < 512) {
            EXPECT_EQ(reading.problem, zzt::WorldProblem::NotAWorld) << size;
        } else if (size < lastBoardEnd) {
            // Every length prefix is exact, so a cut makes one run past the file's end.
            EXPECT_EQ(reading.problem, zzt::WorldProblem::BoardPastEnd) << size;
            EXPECT_EQ(reading.board, size < 512 + 2 + static_cast<std::size_t>(whole[512] | whole[513] << 8) ? 0u : 1u)
                << size;
        } else {
            ASSERT_EQ(reading.problem, zzt::WorldProblem::None) << size;
            EXPECT_EQ(zzt::storedWorldFile(world), cut) << size;
        }
    }
}

TEST(StoredWorld, ATileChangeRewritesOnlyTheRunThatHoldsIt) {
    // A board of empty tiles in runs of 256 (count byte 0, as ZZT reads it) and 220, the
    // player on no tile of its own: enough for the runs.
    Bytes runs;
    for (int run = 0; run < 5; ++run) runs.insert(runs.end(), {0, 0, 0});
    runs.insert(runs.end(), {220, 0, 0});  // 5 * 256 + 220 = 1500
    const Bytes file = worldOfOneBoard(runs, Bytes(86, 0));

    zzt::StoredWorld world;
    ASSERT_EQ(zzt::readStoredWorld(file, world).problem, zzt::WorldProblem::None);
    // Tile number 300 is (1, 6); the second run holds tiles 256 to 511. It becomes 44 empty
    // tiles, the object, 211 empty tiles; the four other runs stay as they were.
    world.boards[0].setTile(1, 6, {zzt::OBJECT, 0x0F});
    const Bytes expected = {0, 0, 0, 44, 0, 0, 1, zzt::OBJECT, 0x0F, 211, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 220, 0, 0};
    EXPECT_EQ(world.boards[0].runs, expected);
    EXPECT_EQ(world.boards[0].at(1, 6), (zzt::Tile{zzt::OBJECT, 0x0F}));
    // The record is the board after its 2-byte length prefix, two runs (6 bytes) longer.
    EXPECT_EQ(world.boards[0].recordSize(), file.size() - 512 - 2 + 6);
}

// ZZT's board reader fills the 1500 tiles and drops what is left of the last run's count: a
// board of five runs of 256 empty tiles (count byte 0), one of 219 and a last run of 256 walls
// from tile 1280 + 219 = 1499, 255 past the end, opens in ZZT with a wall at (60, 25) alone.
TEST(StoredWorld, ALastRunPastTheBoardsEndIsReadAsZztReadsIt) {
    Bytes runs;
    for (int run = 0; run < 5; ++run) runs.insert(runs.end(), {0, 0, 0});
    runs.insert(runs.end(), {219, 0, 0});
    runs.insert(runs.end(), {0, zzt::NORMAL_WALL, 0x0E});
    Bytes info;
    for (int k = 0; k < 86; ++k) info.push_back(static_cast<std::uint8_t>(k + 1));
    const Bytes file = worldOfOneBoard(runs, info);

    struct Case {
        const char *name;
        int x, y;      // the tile set to an object
        Bytes lastRuns;  // the last two runs
    };
    const Case cases[] = {
        // Tile 0 lies in the first run: the last one is kept as it was, count and all.
        {"a tile before it", 1, 1, {219, 0, 0, 0, zzt::NORMAL_WALL, 0x0E}},
        // Tile 1499 is the last run's one tile on the board: re-encoded up to the board's end.
        {"a tile in it", 60, 25, {219, 0, 0, 1, zzt::OBJECT, 0x0F}},
    };
    for (const Case &c : cases) {
        zzt::StoredWorld world;
        ASSERT_EQ(zzt::readStoredWorld(file, world).problem, zzt::WorldProblem::None) << c.name;
        const zzt::StoredBoard &read = world.boards[0];
        EXPECT_EQ(read.at(59, 25), (zzt::Tile{zzt::EMPTY, 0})) << c.name;
        EXPECT_EQ(read.at(60, 25), (zzt::Tile{zzt::NORMAL_WALL, 0x0E})) << c.name;
        EXPECT_EQ(read.info[0], 1) << c.name << ": the info follows the last run";
        EXPECT_EQ(read.info[85], 86) << c.name;
        ASSERT_EQ(read.stats.size(), 1u) << c.name;
        EXPECT_EQ(zzt::storedWorldFile(world), file) << c.name;

        world.boards[0].setTile(c.x, c.y, {zzt::OBJECT, 0x0F});
        const Bytes &runs = world.boards[0].runs;
        ASSERT_GE(runs.size(), c.lastRuns.size()) << c.name;
        EXPECT_EQ(Bytes(runs.end() - static_cast<std::ptrdiff_t>(c.lastRuns.size()), runs.end()), c.lastRuns) << c.name;
        EXPECT_EQ(world.boards[0].at(c.x, c.y), (zzt::Tile{zzt::OBJECT, 0x0F})) << c.name;
        EXPECT_EQ(world.boards[0].info[0], 1) << c.name;
    }
}

}  // namespace
