/*
 * Serialises boards and worlds into the byte layout ZZT loads. boardRecord and worldFile each wrap
 * a fresh vector in a Bytes writer and pass it to writeBoard, which emits the name, the tile runs,
 * the board's settings and the stats in that order. recordSize computes the length without
 * writing, and writeBoard puts that number in front of the record, so the two must change
 * together.
 */
#include "zzt/boardfile.hpp"

namespace zzt {

namespace {

// These sizes must equal what writeInfo and writeStat emit. A stat is 33 bytes without its code,
// which recordSize adds separately.
constexpr std::size_t INFO_SIZE = 86;
constexpr std::size_t STAT_SIZE = 33;
constexpr std::size_t HEADER_SIZE = 512;
constexpr std::size_t LONGEST_RUN = 255;  // ZZT reads a count of 0 as 256 but never writes one

// Appends the format's fields to a byte buffer, little-endian.
class Bytes {
public:
    explicit Bytes(std::vector<std::uint8_t> &out) : out(out) {}
    void u8(std::uint8_t value) { out.push_back(value); }
    void flag(bool value) { u8(value ? 1 : 0); }
    void u16(std::uint16_t value) {
        u8(static_cast<std::uint8_t>(value & 0xFF));
        u8(static_cast<std::uint8_t>(value >> 8));
    }
    void i16(std::int16_t value) { u16(static_cast<std::uint16_t>(value)); }
    // Also used for padding, where the count comes from an unsigned subtraction: the callers must
    // not have written more than the space they fill.
    void zeros(std::size_t count) { out.insert(out.end(), count, 0); }
    // str[capacity]: the length, the text, zeros to the end of the storage.
    void text(const std::string &value, std::size_t capacity) {
        u8(static_cast<std::uint8_t>(value.size()));
        out.insert(out.end(), value.begin(), value.end());
        zeros(capacity - value.size());
    }
    void raw(const std::string &value) { out.insert(out.end(), value.begin(), value.end()); }

private:
    std::vector<std::uint8_t> &out;
};

// Calls emit(count, tile) for each run of equal tiles in row order, longest runs first.
template <typename Emit>
void forEachRun(const Board &board, Emit emit) {
    // Runs go on across row ends. 600 equal tiles give runs of 255, 255 and 90, so a count always
    // fits its byte and is at least 1.
    std::size_t start = 0;
    while (start < TILE_COUNT) {
        std::size_t end = start + 1;
        while (end < TILE_COUNT && end - start < LONGEST_RUN && board.tiles[end] == board.tiles[start]) ++end;
        emit(static_cast<std::uint8_t>(end - start), board.tiles[start]);
        start = end;
    }
}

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
    // The length is signed 16-bit and the code's bytes follow the fixed part directly, so the code
    // must be no longer than 32767 bytes.
    out.i16(static_cast<std::int16_t>(stat.code.size()));
    out.zeros(8);
    out.raw(stat.code);
}

void writeBoard(Bytes &out, const Board &board) {
    out.u16(static_cast<std::uint16_t>(recordSize(board)));
    out.text(board.name, BOARD_NAME_LIMIT);
    forEachRun(board, [&out](std::uint8_t count, const Tile &tile) {
        out.u8(count);
        out.u8(tile.element);
        out.u8(tile.colour);
    });
    writeInfo(out, board.info);
    // The stored count leaves out stat 0, the player, so a board needs at least one stat: a player
    // and one object are stored as 1.
    out.i16(static_cast<std::int16_t>(board.stats.size() - 1));
    for (const Stat &stat : board.stats) writeStat(out, stat);
}

}  // namespace

// Counts the name with its length byte, 3 bytes a run, the settings, the 2-byte stat count and the
// stats. The 2 bytes of the size field itself are not included.
std::size_t recordSize(const Board &board) {
    std::size_t runs = 0;
    forEachRun(board, [&runs](std::uint8_t, const Tile &) { ++runs; });
    std::size_t size = 1 + BOARD_NAME_LIMIT + 3 * runs + INFO_SIZE + 2;
    for (const Stat &stat : board.stats) size += STAT_SIZE + stat.code.size();
    return size;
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
    // The title screen is not counted, so two boards are stored as 1.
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
    // Pads the header to 512 bytes, where the first board begins. It relies on the buffer holding
    // nothing but the header so far.
    out.zeros(HEADER_SIZE - bytes.size());
    for (const Board &board : boards) writeBoard(out, board);
    return bytes;
}

}  // namespace zzt
