/*
 * Splits a world file into pieces and joins them again in file order, so bytes nothing here
 * interprets come out as they went in. readStoredWorld checks the header, then walks the
 * length-prefixed boards, handing each to readBoard and stopping at the first problem. Tiles are
 * held twice, raw in runs and decoded in tiles; storedWorldFile writes only the runs, so a change
 * must go through setTile, which updates both. Likewise setCode keeps the length in a stat's
 * record in step with its code. Board lengths and stat counts are worked out afresh on writing.
 */
#include "lib/zzt/storedworld.hpp"

#include <algorithm>

namespace zzt {

namespace {

// Offsets in the header and in a stat's record.
constexpr std::size_t WORLD_NAME = 29;
constexpr std::size_t SAVED_GAME_FLAG = 264;
constexpr std::size_t STAT_INSTRUCTION = 21;
constexpr std::size_t STAT_CODE_LENGTH = 23;

std::int16_t i16At(const std::uint8_t *bytes) {
    // The low byte comes first. Bytes FF FF make 65535, which the signed cast turns into -1, the
    // world's format marker.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)));
}

void putI16(std::uint8_t *bytes, std::int16_t value) {
    const auto word = static_cast<std::uint16_t>(value);
    bytes[0] = static_cast<std::uint8_t>(word & 0xFF);
    bytes[1] = static_cast<std::uint8_t>(word >> 8);
}

void putU16(std::vector<std::uint8_t> &out, std::size_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

template <typename Bytes>
void appendAll(std::vector<std::uint8_t> &out, const Bytes &bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// Coordinates start at 1 and tile numbers at 0, row by row: (1, 1) is 0, (1, 2) is 60 and (60, 25)
// is 1499.
std::size_t tileIndex(int x, int y) { return static_cast<std::size_t>((y - 1) * BOARD_WIDTH + (x - 1)); }

// code() returns a reference, so the empty answer needs a string that outlives the call.
const std::string NO_CODE;

// Reads the board whose bytes (after the length prefix) are data[0..size).
WorldReading readBoard(const std::uint8_t *data, std::size_t size, StoredBoard &board) {
    WorldReading reading;
    if (size < board.nameField.size()) {
        reading.problem = WorldProblem::Tiles;
        return reading;
    }
    std::copy(data, data + board.nameField.size(), board.nameField.begin());
    // Set this early so that a problem found further on can still be reported with the board's
    // name.
    reading.boardName = board.name();
    std::size_t at = board.nameField.size();

    std::size_t tilesRead = 0;
    // A result of 0 can only mean failure, since a full board takes at least one run; tilesRead
    // then says how far the runs got.
    const std::size_t runBytes = decodeRuns(data + at, size - at, board.tiles, tilesRead);
    if (runBytes == 0) {
        reading.problem = WorldProblem::Tiles;
        reading.value = static_cast<long>(tilesRead);
        return reading;
    }
    board.runs.assign(data + at, data + at + runBytes);
    at += runBytes;

    // at never exceeds size, so this subtraction cannot wrap. The 2 is the stat count field,
    // checked together with the info before it.
    if (size - at < INFO_SIZE + 2) {
        reading.problem = WorldProblem::InfoPastBoard;
        return reading;
    }
    std::copy(data + at, data + at + INFO_SIZE, board.info.begin());
    at += INFO_SIZE;
    const std::int16_t statCountField = i16At(data + at);
    at += 2;
    if (statCountField < 0 || static_cast<std::size_t>(statCountField) >= STAT_LIMIT) {
        reading.problem = WorldProblem::StatCount;
        reading.value = statCountField;
        return reading;
    }

    // The field leaves out the player: 0 means one stat, and 150 means 151.
    board.stats.resize(static_cast<std::size_t>(statCountField) + 1);
    for (std::size_t index = 0; index < board.stats.size(); ++index) {
        StoredStat &stat = board.stats[index];
        if (size - at < STAT_SIZE) {
            reading.problem = WorldProblem::StatPastBoard;
            reading.value = static_cast<long>(index);
            return reading;
        }
        std::copy(data + at, data + at + STAT_SIZE, stat.record.begin());
        at += STAT_SIZE;
        // A negative length binds the stat to another's code: no bytes follow. ZZT takes the
        // code of that stat as it opens the board, so only one read before it holds any: bound
        // to itself or a later stat, the object would run whatever memory holds.
        const std::int16_t length = stat.codeLength();
        // With index 4, a length of -3 passes and -4 is refused. Stat 0 can have no negative
        // length at all. Widening to int before negating keeps -32768 in range.
        if (length < 0 && static_cast<std::size_t>(-static_cast<int>(length)) >= index) {
            reading.problem = WorldProblem::Binding;
            reading.value = static_cast<long>(index);
            reading.left = static_cast<std::size_t>(-static_cast<int>(length));
            return reading;
        }
        if (length > 0) {
            if (size - at < static_cast<std::size_t>(length)) {
                reading.problem = WorldProblem::StatPastBoard;
                reading.value = static_cast<long>(index);
                return reading;
            }
            stat.code.assign(data + at, data + at + length);
            at += static_cast<std::size_t>(length);
        }
    }
    board.rest.assign(data + at, data + size);
    return reading;
}

}  // namespace

std::int16_t StoredStat::codeLength() const { return i16At(record.data() + STAT_CODE_LENGTH); }

// A bound stat gets code of its own this way, as the negative length is overwritten. Stats bound
// to this one run the new code too, because code() looks it up here.
void StoredStat::setCode(const std::string &newCode) {
    code = newCode;
    putI16(record.data() + STAT_CODE_LENGTH, static_cast<std::int16_t>(newCode.size()));
    putI16(record.data() + STAT_INSTRUCTION, 0);
}

std::string StoredBoard::name() const {
    // A length byte above the limit, say 200, is cut to the 50 characters the field holds.
    const std::size_t length = std::min<std::size_t>(nameField[0], BOARD_NAME_LIMIT);
    return std::string(nameField.begin() + 1, nameField.begin() + 1 + static_cast<std::ptrdiff_t>(length));
}

const Tile &StoredBoard::at(int x, int y) const { return tiles[tileIndex(x, y)]; }

void StoredBoard::setTile(int x, int y, const Tile &tile) {
    const std::size_t index = tileIndex(x, y);
    // Find the run that holds the tile: [first, first + count) in tile numbers.
    std::size_t run = 0;
    // The loop has no end test of its own: it relies on runs covering all 1500 tiles, which a
    // successful read ensures, and on x and y lying on the board.
    std::size_t first = 0;
    for (;; run += RUN_SIZE) {
        const std::size_t count = runs[run] == 0 ? 256 : runs[run];
        if (index < first + count) break;
        first += count;
    }
    // A last run of 20 that starts at tile 1490 counts to 1510, but tiles holds only 1500.
    const std::size_t last = std::min(first + (runs[run] == 0 ? 256 : runs[run]), TILE_COUNT);
    // The tile must change before the encoding below, which reads it from tiles. Changing the
    // fifth tile of a run of 10 gives runs of 4, 1 and 5, so 3 bytes become 9. Neighbouring runs
    // are not merged, even if they now match.
    tiles[index] = tile;
    std::vector<std::uint8_t> replacement;
    appendRuns(tiles.data() + first, tiles.data() + last, replacement);
    const auto start = runs.begin() + static_cast<std::ptrdiff_t>(run);
    runs.insert(runs.erase(start, start + RUN_SIZE), replacement.begin(), replacement.end());
}

const std::string &StoredBoard::code(std::size_t index) const {
    const std::size_t holder = codeHolder(index);
    return holder < stats.size() ? stats[holder].code : NO_CODE;
}

std::size_t StoredBoard::codeHolder(std::size_t index) const {
    // ZZT binds only to an earlier stat, never to the player. With three or more stats sharing
    // code it binds each to the highest earlier one, which may be bound itself: such a chain
    // goes down to the stat that holds the code.
    for (std::size_t at = index;;) {
        const std::int16_t length = stats[at].codeLength();
        if (length >= 0) return at;
        const std::size_t bound = static_cast<std::size_t>(-static_cast<int>(length));
        // The index must fall at every step, so the loop ends. If stat 5 has length -3, stat 3 has
        // -2 and stat 2 has 40, the holder of stat 5's code is 2.
        if (bound >= at) return stats.size();
        at = bound;
    }
}

std::size_t StoredBoard::recordSize() const {
    // This sum must match what storedWorldFile writes after the prefix, or a reader would look for
    // the next board in the wrong place. The 2 is the stat count.
    std::size_t size = nameField.size() + runs.size() + INFO_SIZE + 2 + rest.size();
    for (const StoredStat &stat : stats) size += STAT_SIZE + stat.code.size();
    return size;
}

bool StoredWorld::savedGame() const { return header[SAVED_GAME_FLAG] != 0; }

std::string StoredWorld::name() const {
    const std::size_t length = std::min<std::size_t>(header[WORLD_NAME], WORLD_NAME_LIMIT);
    const auto start = header.begin() + WORLD_NAME + 1;
    return std::string(start, start + static_cast<std::ptrdiff_t>(length));
}

WorldReading readStoredWorld(const std::vector<std::uint8_t> &file, StoredWorld &world) {
    WorldReading problem;
    if (file.size() < WORLD_HEADER_SIZE || i16At(file.data()) != -1) {
        problem.problem = WorldProblem::NotAWorld;
        return problem;
    }
    std::copy(file.begin(), file.begin() + WORLD_HEADER_SIZE, world.header.begin());
    const std::int16_t boardCountField = i16At(file.data() + 2);
    if (boardCountField < 0 || static_cast<std::size_t>(boardCountField) >= BOARD_COUNT_LIMIT) {
        problem.problem = WorldProblem::BoardCount;
        problem.value = boardCountField;
        return problem;
    }

    world.boards.assign(static_cast<std::size_t>(boardCountField) + 1, StoredBoard());
    std::size_t at = WORLD_HEADER_SIZE;
    for (std::size_t number = 0; number < world.boards.size(); ++number) {
        const std::size_t left = file.size() - at;
        // The prefix is unsigned: without the cast, a length of 40000 would turn negative and then
        // into a huge size.
        const std::size_t length = left < 2 ? 0 : static_cast<std::uint16_t>(i16At(file.data() + at));
        if (left < 2 || length > left - 2) {
            problem.problem = WorldProblem::BoardPastEnd;
            problem.board = number;
            problem.value = left < 2 ? -1 : static_cast<long>(length);
            problem.left = left < 2 ? left : left - 2;
            return problem;
        }
        WorldReading reading = readBoard(file.data() + at + 2, length, world.boards[number]);
        if (reading.problem != WorldProblem::None) {
            reading.board = number;
            return reading;
        }
        at += 2 + length;
    }
    world.rest.assign(file.begin() + static_cast<std::ptrdiff_t>(at), file.end());
    return problem;
}

std::vector<std::uint8_t> storedWorldFile(const StoredWorld &world) {
    std::vector<std::uint8_t> out;
    appendAll(out, world.header);
    for (const StoredBoard &board : world.boards) {
        putU16(out, board.recordSize());
        appendAll(out, board.nameField);
        appendAll(out, board.runs);
        appendAll(out, board.info);
        // The reverse of the + 1 on reading; stats must hold at least the player, or this wraps.
        putU16(out, board.stats.size() - 1);
        for (const StoredStat &stat : board.stats) {
            appendAll(out, stat.record);
            appendAll(out, stat.code);
        }
        appendAll(out, board.rest);
    }
    appendAll(out, world.rest);
    return out;
}

}  // namespace zzt
