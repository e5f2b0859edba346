/*
 * Writes boards and worlds in ZZT's binary layout by appending field after field to one growing
 * byte buffer. The order of the calls is the layout itself, so moving or leaving out a write
 * shifts all that follows it. A board's length prefix comes before its contents and is therefore
 * worked out beforehand, by a size count that has to agree with what the writers append.
 */
#include "lib/zzt/boardfile.hpp"

namespace zzt {

namespace {


// Appends the format's fields to a byte buffer, little-endian.
class Bytes {
public:
    explicit Bytes(std::vector<std::uint8_t> &out) : out(out) {}
    void u8(std::uint8_t value) { out.push_back(value); }
    void flag(bool value) { u8(value ? 1 : 0); }
    // Low byte first: 20000 is 0x4E20 and goes out as 20 4E.
    void u16(std::uint16_t value) {
        u8(static_cast<std::uint8_t>(value & 0xFF));
        u8(static_cast<std::uint8_t>(value >> 8));
    }
    // The cast keeps the bit pattern, so -1 goes out as FF FF.
    void i16(std::int16_t value) { u16(static_cast<std::uint16_t>(value)); }
    void zeros(std::size_t count) { out.insert(out.end(), count, 0); }
    // str[capacity]: the length, the text, zeros to the end of the storage.
    void text(const std::string &value, std::size_t capacity) {
        u8(static_cast<std::uint8_t>(value.size()));
        out.insert(out.end(), value.begin(), value.end());
        // The subtraction is unsigned: a text longer than its capacity would ask for a huge number
        // of zeros. With the length byte, a string takes capacity + 1 bytes.
        zeros(capacity - value.size());
    }
    void raw(const std::string &value) { out.insert(out.end(), value.begin(), value.end()); }
    void runs(const std::array<Tile, TILE_COUNT> &tiles) { appendRuns(tiles.data(), tiles.data() + TILE_COUNT, out); }

private:
    std::vector<std::uint8_t> &out;
};

// Adds up to INFO_SIZE: 1 + 1 + 4 + 1 + 59 + 2 + 2 + 16 = 86. A change here has to be made in that
// constant too, or the length prefix no longer fits.
void writeInfo(Bytes &out, const BoardInfo &info) {
    out.u8(info.maxShots);
    out.flag(info.dark);
    for (std::uint8_t neighbour : info.neighbours) out.u8(neighbour);
    out.flag(info.reenterWhenZapped);
    out.text(info.message, MESSAGE_LIMIT);
    out.u8(info.reenterX);
    out.u8(info.reenterY);
    out.i16(info.timeLimit);
    out.zeros(16);
}

void writeStat(Bytes &out, const Stat &stat) {
    out.u8(stat.x);
    out.u8(stat.y);
    out.i16(stat.stepX);
    out.i16(stat.stepY);
    out.i16(stat.cycle);
    out.u8(stat.p1);
    out.u8(stat.p2);
    out.u8(stat.p3);
    out.i16(stat.follower);
    out.i16(stat.leader);
    out.u8(stat.under.element);
    out.u8(stat.under.colour);
    out.zeros(4);  // code pointer
    out.i16(stat.instruction);
    out.i16(static_cast<std::int16_t>(stat.code.size()));
    out.zeros(8);
    out.raw(stat.code);
}

void writeBoard(Bytes &out, const Board &board) {
    out.u16(static_cast<std::uint16_t>(recordSize(board)));
    out.text(board.name, BOARD_NAME_LIMIT);
    out.runs(board.tiles);
    writeInfo(out, board.info);
    out.i16(static_cast<std::int16_t>(board.stats.size() - 1));
    for (const Stat &stat : board.stats) writeStat(out, stat);
}

}  // namespace

std::size_t recordSize(const Board &board) {
    const std::size_t runs = runCount(board.tiles.data(), board.tiles.data() + TILE_COUNT);
    // The name with its length byte, the runs, the info and the stat count field. A board of one
    // single tile kind needs 6 runs for its 1500 tiles, as a run holds at most 255: 51 + 18 + 86 +
    // 2 = 157 bytes before the stats.
    std::size_t size = 1 + BOARD_NAME_LIMIT + RUN_SIZE * runs + INFO_SIZE + 2;
    for (const Stat &stat : board.stats) size += STAT_SIZE + stat.code.size();
    return size;
}

void appendStat(std::vector<std::uint8_t> &out, const Stat &stat) {
    Bytes bytes(out);
    writeStat(bytes, stat);
}

std::vector<std::uint8_t> boardRecord(const Board &board) {
    std::vector<std::uint8_t> bytes;
    Bytes out(bytes);
    writeBoard(out, board);
    return bytes;
}

std::vector<std::uint8_t> worldFile(const WorldInfo &info, const std::vector<Board> &boards) {
    std::vector<std::uint8_t> bytes;
    Bytes out(bytes);
    out.i16(-1);  // the format marker of ZZT (Super ZZT's is -2)
    out.i16(static_cast<std::int16_t>(boards.size() - 1));
    out.i16(info.ammo);
    out.i16(info.gems);
    for (bool key : info.keys) out.flag(key);
    out.i16(info.health);
    out.i16(info.currentBoard);
    out.i16(info.torches);
    out.i16(info.torchTicks);
    out.i16(info.energizerTicks);
    out.zeros(2);
    out.i16(info.score);
    out.text(info.name, WORLD_NAME_LIMIT);
    for (const std::string &flag : info.flags) out.text(flag, WORLD_NAME_LIMIT);
    out.i16(info.boardSeconds);
    out.i16(info.boardHundredths);
    out.flag(info.savedGame);
    // Fills up from the 265 bytes written so far. This works because the buffer started empty and
    // the writer appends to it directly.
    out.zeros(WORLD_HEADER_SIZE - bytes.size());
    for (const Board &board : boards) writeBoard(out, board);
    return bytes;
}

}  // namespace zzt
