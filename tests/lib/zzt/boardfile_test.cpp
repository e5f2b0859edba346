#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lib/zzt/boardfile.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

void append(Bytes &bytes, const Bytes &more) { bytes.insert(bytes.end(), more.begin(), more.end()); }
void appendZeros(Bytes &bytes, std::size_t count) { bytes.insert(bytes.end(), count, 0); }

// The world TUNE.ZZT of the format's worked example: one board, the player at (1, 1) and an
// object at (2, 1) playing a scale. Typed in from the table of its 782 bytes, row by row.
Bytes tuneWorldBytes() {
    Bytes b;
    append(b, {0xFF, 0xFF});              // 0x000 format marker -1
    append(b, {0x00, 0x00});              // 0x002 board count field 0: one board
    append(b, {0x00, 0x00, 0x00, 0x00});  // 0x004 ammo, gems
    appendZeros(b, 7);                    // 0x008 keys
    append(b, {0x64, 0x00});              // 0x00F health 100
    append(b, {0x00, 0x00});              // 0x011 current board 0
    appendZeros(b, 10);                   // 0x013 torches, torch ticks, energizer ticks, unused, score
    append(b, {0x04, 0x54, 0x55, 0x4E, 0x45});  // 0x01D name "TUNE"
    appendZeros(b, 16);
    appendZeros(b, 210);                  // 0x032 10 empty flags
    appendZeros(b, 4);                    // 0x104 board time, seconds and hundredths
    append(b, {0x00});                    // 0x108 saved-game flag 0
    appendZeros(b, 247);                  // 0x109 zeros up to 0x1FF
    append(b, {0x0C, 0x01});              // 0x200 board length 0x010C = 268
    append(b, {0x0C, 0x54, 0x69, 0x74, 0x6C, 0x65, 0x20, 0x73, 0x63, 0x72, 0x65, 0x65, 0x6E});  // 0x202 "Title screen"
    appendZeros(b, 38);
    append(b, {0x01, 0x04, 0x1F});        // 0x235 1 x player, colour 0x1F, at (1, 1)
    append(b, {0x01, 0x24, 0x0F});        // 0x238 1 x object, colour 0x0F, at (2, 1)
    for (int run = 0; run < 5; ++run) append(b, {0xFF, 0x00, 0x00});  // 0x23B 5 x 255 empty
    append(b, {0xDF, 0x00, 0x00});        // 0x24A 223 empty (2 + 1275 + 223 = 1500)
    append(b, {0xFF});                    // 0x24D max shots 255
    append(b, {0x00});                    // 0x24E not dark
    append(b, {0x00, 0x00, 0x00, 0x00});  // 0x24F neighbours N, S, W, E: none
    append(b, {0x00});                    // 0x253 re-enter when zapped: no
    appendZeros(b, 59);                   // 0x254 message: empty
    append(b, {0x01, 0x01});              // 0x28F re-entry x, y
    append(b, {0x00, 0x00});              // 0x291 time limit: none
    appendZeros(b, 16);                   // 0x293 unused
    append(b, {0x01, 0x00});              // 0x2A3 stat count field 1: two stats
    append(b, {0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00});  // 0x2A5 stat 0: x 1, y 1, steps 0, cycle 1
    append(b, {0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00});  // 0x2AD P1-P3, follower, leader, under
    append(b, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});  // 0x2B6 pointer, instruction, code length 0
    appendZeros(b, 8);                    //       unused
    append(b, {0x02, 0x01, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00});  // 0x2C6 stat 1: x 2, y 1, steps 0, cycle 4
    append(b, {0x02, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00});  // 0x2CE P1 2, follower, leader, under
    append(b, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x27, 0x00});  // 0x2D7 pointer, instruction 0, code length 39
    appendZeros(b, 8);                    //       unused
    append(b, {0x23, 0x63, 0x79, 0x63, 0x6C, 0x65, 0x20, 0x34, 0x0D});  // 0x2E7 "#cycle 4" CR
    append(b, {0x23, 0x70, 0x6C, 0x61, 0x79, 0x20, 0x63, 0x64, 0x65, 0x66, 0x67, 0x61, 0x62, 0x2B, 0x63,
               0x0D});                                                   // 0x2F0 "#play cdefgab+c" CR
    append(b, {0x2F, 0x69, 0x2F, 0x69, 0x2F, 0x69, 0x2F, 0x69, 0x0D});  // 0x300 "/i/i/i/i" CR
    append(b, {0x23, 0x65, 0x6E, 0x64, 0x0D});                          // 0x309 "#end" CR, the file ends at 0x30E
    return b;
}

// The worked example's board, built through the unit's own fields.
zzt::Board tuneBoard() {
    zzt::Board board;
    board.name = "Title screen";
    board.at(1, 1) = {zzt::PLAYER, 0x1F};
    board.at(2, 1) = {zzt::OBJECT, 0x0F};
    board.info.reenterX = 1;
    board.info.reenterY = 1;
    zzt::Stat player;  // a fresh stat is ZZT's player
    zzt::Stat object;
    object.x = 2;
    object.cycle = 4;
    object.p1 = 2;
    object.code = "#cycle 4\r#play cdefgab+c\r/i/i/i/i\r#end\r";
    board.stats = {player, object};
    return board;
}

TEST(BoardFile, TheWorkedExampleWorldComesOutByteForByte) {
    const Bytes expected = tuneWorldBytes();
    ASSERT_EQ(expected.size(), 782u);  // the table itself adds up
    zzt::WorldInfo info;
    info.name = "TUNE";
    EXPECT_EQ(zzt::worldFile(info, {tuneBoard()}), expected);
}

TEST(BoardFile, TheWorkedExampleBoardFileIsTheWorldsBoardRecord) {
    const Bytes world = tuneWorldBytes();
    // TUNE.BRD is bytes 0x200 to 0x30D of the world: 270 bytes, the length prefix counting 268.
    const Bytes expected(world.begin() + 0x200, world.end());
    ASSERT_EQ(expected.size(), 270u);
    EXPECT_EQ(zzt::boardRecord(tuneBoard()), expected);
    EXPECT_EQ(zzt::recordSize(tuneBoard()), 268u);
}

// The tile runs of a record: the bytes after the 2-byte prefix and the 51-byte name, up to the
// 86-byte info, the 2-byte stat count and one 33-byte stat without code (the only stat).
Bytes runsOf(const zzt::Board &board) {
    const Bytes record = zzt::boardRecord(board);
    const std::size_t tail = 86 + 2 + 33;
    return Bytes(record.begin() + 53, record.end() - static_cast<std::ptrdiff_t>(tail));
}

TEST(BoardFile, EqualTilesGoInRunsOfAtMost255) {
    const zzt::Tile wall{zzt::NORMAL_WALL, 0x0E};
    struct Case {
        const char *name;
        std::size_t walls;  // tiles 0 .. walls-1 are walls, the rest empty
        Bytes runs;
    };
    // 1500 = 5 x 255 + 225; every case adds up to 1500 tiles.
    const Case cases[] = {
        {"one wall", 1, {1, 22, 0x0E, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 224, 0, 0}},
        {"255 walls: one full run", 255, {255, 22, 0x0E, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 225, 0, 0}},
        // 256 is not written as a count of 0, which ZZT would read as 256: a run of 255 and one of 1.
        {"256 walls", 256, {255, 22, 0x0E, 1, 22, 0x0E, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 224, 0, 0}},
        {"257 walls", 257, {255, 22, 0x0E, 2, 22, 0x0E, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 223, 0, 0}},
        // Runs carry on across row ends: the first 61 tiles are row 1 and the start of row 2.
        {"across a row end", 61, {61, 22, 0x0E, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 164, 0, 0}},
        {"all walls", 1500, {255, 22, 0x0E, 255, 22, 0x0E, 255, 22, 0x0E, 255, 22, 0x0E, 255, 22, 0x0E, 225, 22, 0x0E}},
    };
    for (const Case &c : cases) {
        zzt::Board board;
        for (std::size_t k = 0; k < c.walls; ++k) board.tiles[k] = wall;
        board.stats = {zzt::Stat{}};
        EXPECT_EQ(runsOf(board), c.runs) << c.name;
        EXPECT_EQ(zzt::recordSize(board), 51 + c.runs.size() + 86 + 2 + 33) << c.name;
    }
}

TEST(BoardFile, AChangeOfColourAloneStartsANewRun) {
    zzt::Board board;
    board.at(1, 1) = {zzt::WHITE_TEXT, 'a'};
    board.at(2, 1) = {zzt::WHITE_TEXT, 'a'};
    board.at(3, 1) = {zzt::WHITE_TEXT, 'b'};
    board.at(4, 1) = {zzt::NORMAL_WALL, 'b'};  // and a change of element alone
    board.stats = {zzt::Stat{}};
    // 1500 - 4 = 1496 = 5 x 255 + 221 empty tiles follow.
    const Bytes expected = {2,   53, 'a', 1, 53, 'b', 1, 22, 'b', 255, 0, 0, 255, 0, 0,
                            255, 0,  0,   255, 0, 0, 255, 0, 0, 221, 0, 0};
    EXPECT_EQ(runsOf(board), expected);
}

TEST(BoardFile, StringsAreStoredInFullCapacityWithZerosAfterTheText) {
    zzt::Board board;
    board.name = std::string(50, 'N');
    board.info.message = "hi";
    board.stats = {zzt::Stat{}};
    const Bytes record = zzt::boardRecord(board);
    EXPECT_EQ(record[2], 50);
    EXPECT_EQ(record[52], 'N');
    // The info starts after the name and the 6 runs of the empty board (1500 = 5 x 255 + 225).
    const std::size_t info = 53 + 6 * 3;
    EXPECT_EQ(record[info + 7], 2);
    EXPECT_EQ(record[info + 8], 'h');
    EXPECT_EQ(record[info + 9], 'i');
    for (std::size_t k = info + 10; k < info + 66; ++k) EXPECT_EQ(record[k], 0) << k;
    EXPECT_EQ(record.size(), 2 + zzt::recordSize(board));
}

TEST(BoardFile, AWorldHoldsItsBoardsInOrderAfterTheHeader) {
    zzt::Board first = tuneBoard();
    zzt::Board second = tuneBoard();
    second.name = "Second";
    zzt::WorldInfo info;
    info.name = "TWO";
    info.currentBoard = 1;
    info.flags[9] = "SECRET";
    const Bytes world = zzt::worldFile(info, {first, second});
    const Bytes a = zzt::boardRecord(first);
    const Bytes b = zzt::boardRecord(second);
    ASSERT_EQ(world.size(), 512 + a.size() + b.size());
    EXPECT_EQ(world[2], 1);   // board count field: two boards
    EXPECT_EQ(world[17], 1);  // current board
    EXPECT_EQ(world[50 + 9 * 21], 6);  // the tenth flag's length
    EXPECT_EQ(world[50 + 9 * 21 + 1], 'S');
    EXPECT_EQ(Bytes(world.begin() + 512, world.begin() + 512 + static_cast<std::ptrdiff_t>(a.size())), a);
    EXPECT_EQ(Bytes(world.end() - static_cast<std::ptrdiff_t>(b.size()), world.end()), b);
}

}  // namespace
