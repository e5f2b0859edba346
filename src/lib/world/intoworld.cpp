/*
 * Finds the board, object or free tile that music code can go to in a stored ZZT world, and words
 * the messages shown when that fails. Nothing is shared between calls: each function works from
 * the board, world or code handed to it. Whether a stat counts as an object is decided in one
 * place, which the searches by name, for walls that change and for #play lines all go through. The
 * choice of a tile first collects those walls, then scores each free tile by how little an object
 * there would get in the player's way. Board selection appends the board table to each of its
 * refusals.
 */
#include "lib/world/intoworld.hpp"

#include <algorithm>
#include <array>
#include <tuple>

#include "lib/zzt/oopreader.hpp"
#include "lib/zzt/ooptext.hpp"

namespace world {

const char *const DEFAULT_OBJECT_NAME = "music";

namespace {

// Changes ASCII letters only, whatever the locale, and takes bytes above 127 as they are, which
// std::toupper would not accept from a signed char.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Expects a character already put through upper: a lower-case letter is turned down here.
bool nameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' || c == '_';
}

// ZZT's playable tiles count from 1, so column 0 and row 0 are off the board.
bool onBoard(int x, int y) { return x >= 1 && x <= zzt::BOARD_WIDTH && y >= 1 && y <= zzt::BOARD_HEIGHT; }

// The walls that a #change of the board's objects turns into something else: the element, and
// the colour that #change matches (a wall's foreground, 9 to 15), 0 for a wall of any colour.
struct WallChange {
    std::uint8_t element;
    int colour;
};

// Gathers the changes from every object on the board, since any of them may open a wall. The same
// wall can be listed twice, which does no harm: passable only asks whether some entry matches.
std::vector<WallChange> changedWalls(const zzt::StoredBoard &board) {
    std::vector<WallChange> changes;
    for (std::size_t index = 0; index < board.stats.size(); ++index) {
        if (!isObject(board, index)) continue;
        const std::string &code = board.code(index);
        for (const zzt::PlacedStatement &placed : zzt::codeStatements(code)) {
            if (placed.statement.kind != zzt::LineKind::Command || placed.statement.command != "CHANGE") continue;
            // The first kind of tile is the one changed; ZZT names the walls SOLID and NORMAL.
            const zzt::OopTile tile = zzt::readOopTile(code, placed.statement.commandEnd);
            if (tile.element == "SOLID") changes.push_back({zzt::SOLID_WALL, tile.colour});
            if (tile.element == "NORMAL") changes.push_back({zzt::NORMAL_WALL, tile.colour});
        }
    }
    return changes;
}

// Whether the player might get past (x, y): anything but the edge of the board or a wall that
// stays one.
bool passable(const zzt::StoredBoard &board, const std::vector<WallChange> &changes, int x, int y) {
    // Has to come before board.at: quietTile asks about the neighbours of edge tiles too, so x or
    // y can lie one step outside the board.
    if (!onBoard(x, y)) return false;
    const zzt::Tile &tile = board.at(x, y);
    // Creatures, water, doors and the like count as passable, so the answer leans towards "the
    // player might get through".
    if (tile.element != zzt::SOLID_WALL && tile.element != zzt::NORMAL_WALL) return true;
    return std::any_of(changes.begin(), changes.end(), [&tile](const WallChange &change) {
        // The low four bits are the foreground: a wall of colour 0x1E gives 14, so a change with
        // colour 14 or 0 matches it and one with colour 9 does not.
        return change.element == tile.element && (change.colour == 0 || change.colour == (tile.colour & 0x0F));
    });
}

// The comparison comes before the subtraction because sizes are unsigned and would wrap round.
// Text wider than the column is kept whole, not cut.
std::string padLeft(const std::string &text, std::size_t width) {
    return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

std::string padRight(const std::string &text, std::size_t width) {
    return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

std::string boardLabel(std::size_t number, const std::string &name) {
    return "board " + std::to_string(number) + (name.empty() ? "" : " (\"" + zzt::visibleText(name) + "\")");
}

}  // namespace

bool validObjectName(const std::string &name) {
    // ZZT's word also takes ":", but "@a:b" reads like a label; a name has none.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c != ':' && nameCharacter(upper(c)); });
}

namespace {

// The name of the object whose code this is, in capitals as ZZT reads it or as written.
std::string nameOf(const std::string &code, bool capitals) {
    // The @ must be the very first byte of the code; a name line further down does not count, and
    // the result is then empty.
    if (code.empty() || code[0] != '@') return "";
    std::size_t at = 1;
    while (at < code.size() && code[at] == ' ') ++at;  // ZZT skips spaces before a word
    std::string name;
    // The name ends at the first character a ZZT word cannot hold: "@ Music box" gives "MUSIC" in
    // capitals and "Music" as written.
    for (; at < code.size() && nameCharacter(upper(code[at])); ++at) name += capitals ? upper(code[at]) : code[at];
    return name;
}

}  // namespace

std::string objectName(const std::string &code) { return nameOf(code, true); }

bool isObject(const zzt::StoredBoard &board, std::size_t index) {
    const zzt::StoredStat &stat = board.stats[index];
    // The tile decides, not the stat. The bounds check goes first because a stat's coordinates may
    // point outside the tiles that board.at can be asked for.
    return onBoard(stat.x(), stat.y()) && board.at(stat.x(), stat.y()).element == zzt::OBJECT;
}

// Both sides are compared in capitals, so "music" finds "@Music". The search starts at 1 because
// stat 0 is the player's. An empty name matches the objects that have none, and the indices come
// out in ascending order.
std::vector<std::size_t> objectsNamed(const zzt::StoredBoard &board, const std::string &name) {
    std::string wanted;
    for (char c : name) wanted += upper(c);
    std::vector<std::size_t> found;
    for (std::size_t index = 1; index < board.stats.size(); ++index) {
        if (isObject(board, index) && objectName(board.code(index)) == wanted) found.push_back(index);
    }
    return found;
}

// Does no bounds check, so x and y must be on the board. The element alone is not enough: a stat
// can sit on a tile that is EMPTY, and such a tile is taken.
bool freeTile(const zzt::StoredBoard &board, int x, int y) {
    if (board.at(x, y).element != zzt::EMPTY) return false;
    for (const zzt::StoredStat &stat : board.stats) {
        if (stat.x() == x && stat.y() == y) return false;
    }
    return true;
}

// Scans the whole board and keeps the free tile with the smallest key. Returns false, with x and y
// untouched, when no tile is free. The board must have at least one stat, the player's.
bool quietTile(const zzt::StoredBoard &board, int &x, int &y) {
    // The eight tiles around, clockwise from the north: the orthogonal ones at even places.
    static const std::array<std::array<int, 2>, 8> around = {
        {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}}};
    const zzt::StoredStat &player = board.stats[0];
    const std::vector<WallChange> changes = changedWalls(board);
    bool found = false;
    std::tuple<int, int, int, int> best;  // smaller is better
    for (int ty = 1; ty <= zzt::BOARD_HEIGHT; ++ty) {
        for (int tx = 1; tx <= zzt::BOARD_WIDTH; ++tx) {
            if (!freeTile(board, tx, ty)) continue;
            std::array<bool, 8> isOpen{};
            for (std::size_t k = 0; k < around.size(); ++k) {
                isOpen[k] = passable(board, changes, tx + around[k][0], ty + around[k][1]);
            }
            // Open orthogonal neighbours that the next one clockwise cannot be reached from
            // around the tile (through the diagonal between): each ends a group of them.
            int openSides = 0;
            // With north and south open between walls, neither reaches the other around the tile,
            // so there are two ends and an object here would cut the way. With north, northeast
            // and east open, only east ends a group: one end, and the way round stays. With all
            // eight open there is none.
            int groupEnds = 0;
            for (std::size_t k = 0; k < 8; k += 2) {
                if (!isOpen[k]) continue;
                ++openSides;
                // The wrap by 8 joins west to north: for k = 6 the diagonal is 7 and the next side
                // is 0.
                if (!(isOpen[k + 1] && isOpen[(k + 2) % 8])) ++groupEnds;
            }
            const bool closesAWay = groupEnds > 1;
            const int dx = tx - player.x();
            const int dy = ty - player.y();
            // Compared from left to right: first tiles that cut no way, then those with fewer open
            // sides, then those farthest from the player, whose squared distance is negated so
            // that farther is smaller. Of equals, the last in reading order wins. Six columns and
            // no rows away gives -36, which beats -25.
            const std::tuple<int, int, int, int> key{closesAWay ? 1 : 0, openSides, -(dx * dx + dy * dy),
                                                    -((ty - 1) * zzt::BOARD_WIDTH + tx)};
            if (!found || key < best) {
                found = true;
                best = key;
                x = tx;
                y = ty;
            }
        }
    }
    return found;
}

// Returns an empty string when no object other than the one at except plays music, so an empty
// result means there is nothing to warn of.
std::string boardMusicWarning(const zzt::StoredBoard &board, std::size_t number, std::size_t except) {
    std::vector<std::string> players;  // "@name at X,Y with N #play lines", one for each object
    std::string name;                  // the name of the one object that plays, if it has one
    for (std::size_t index = 0; index < board.stats.size(); ++index) {
        if (index == except || !isObject(board, index)) continue;
        const std::string &code = board.code(index);
        // Lines, counted by their CRs: after a NUL one line can hold two statements.
        std::vector<int> lines;
        for (const zzt::PlacedStatement &placed : zzt::codeStatements(code)) {
            const bool play = placed.statement.kind == zzt::LineKind::Command && placed.statement.command == "PLAY";
            if (play && (lines.empty() || lines.back() != placed.line)) lines.push_back(placed.line);
        }
        if (lines.empty()) continue;
        // Set only for objects that play, after the silent ones are skipped, so with a single
        // player it holds that object's name at the end. With several it holds the last one's and
        // is not used.
        name = nameOf(code, false);
        const zzt::StoredStat &stat = board.stats[index];
        players.push_back((name.empty() ? "" : "@" + zzt::visibleText(name) + " ") + "at " + std::to_string(stat.x()) +
                          "," + std::to_string(stat.y()) + " with " + std::to_string(lines.size()) +
                          (lines.size() == 1 ? " #play line" : " #play lines"));
    }
    if (players.empty()) return "";
    const bool one = players.size() == 1;
    std::string list = one ? "the object " : "the objects ";
    for (std::size_t k = 0; k < players.size(); ++k) {
        // The first entry is tested before the last so that a lone object gets no " and "; three
        // come out as "a, b and c".
        list += (k == 0 ? "" : k + 1 == players.size() ? " and " : ", ") + players[k];
    }
    const std::string replace = one && !name.empty() ? "replace it with --replace --name " + zzt::visibleText(name)
                                                     : "replace its code with --replace --name NAME";
    return boardLabel(number, board.name()) + " already plays music: " + list + ". ZZT plays the #play lines of " +
           "every object through one sound queue, so " + (one ? "the two" : "they") +
           " interleave and lines are dropped. Put the music on another board, or, where " +
           (one ? "that object" : "one of them") + " is the board's old music, " + replace + ".";
}

// On true, number is the board's index. On false, refusal holds the message and number may have
// been changed, so it must not be used.
bool pickBoard(const zzt::StoredWorld &world, const std::string &path, const std::string &wanted,
               std::size_t &number, std::string &refusal) {
    // Up to three digits are read as a board number, which also keeps std::stoi within range. A
    // board whose name is such a number can therefore be picked only by its index, while four
    // digits or more are looked up as a name.
    const bool numeric = !wanted.empty() && wanted.size() <= 3 &&
                         std::all_of(wanted.begin(), wanted.end(), [](char c) { return c >= '0' && c <= '9'; });
    const std::string list = " Nothing was written. The boards are:\n" + boardList(world, DEFAULT_OBJECT_NAME);
    if (numeric) {
        number = static_cast<std::size_t>(std::stoi(wanted));
        if (number < world.boards.size()) return true;
        refusal = path + " has no board " + wanted + ".";
    } else {
        std::size_t matches = 0;
        for (std::size_t k = 0; k < world.boards.size(); ++k) {
            if (world.boards[k].name() == wanted) {
                // Keeps the first match, but goes on counting, since a name that several boards
                // share is refused. Names are compared exactly, capitals included.
                if (matches++ == 0) number = k;
            }
        }
        if (matches == 1) return true;
        refusal = matches == 0 ? path + " has no board named \"" + wanted + "\"."
                               : path + " has " + std::to_string(matches) + " boards named \"" + wanted +
                                     "\"; name the one you mean by its number.";
    }
    refusal += list;
    // boardList ends every row with a line break; the last one is dropped so that the message does
    // not end in an empty line.
    if (!refusal.empty() && refusal.back() == '\n') refusal.pop_back();
    return false;
}

std::string boardList(const zzt::StoredWorld &world, const std::string &objectName) {
    const std::string named = "@" + objectName;
    // At least 3, so that "yes" fits under a name as short as "@a".
    const std::size_t namedWidth = std::max<std::size_t>(named.size(), 3);
    std::string list = "board  bytes of " + std::to_string(zzt::BOARD_LIMIT) + "  stats of " +
                       std::to_string(zzt::STAT_LIMIT) + "  " + padRight(named, namedWidth) + "  name\n";
    for (std::size_t number = 0; number < world.boards.size(); ++number) {
        const zzt::StoredBoard &board = world.boards[number];
        const bool holds = !objectsNamed(board, objectName).empty();
        // The widths 5, 14 and 12 are those of the headings "board", "bytes of" with a five-digit
        // limit and "stats of" with a three-digit one. They have to change along with the
        // headings.
        list += padLeft(std::to_string(number), 5) + "  " + padLeft(std::to_string(board.recordSize()), 14) + "  " +
                padLeft(std::to_string(board.stats.size()), 12) + "  " + padRight(holds ? "yes" : "no", namedWidth) +
                "  " + zzt::visibleText(board.name()) + "\n";
    }
    return list;
}

// Meant for a reading that failed: with None the message is only its last sentence. What
// reading.value and reading.left mean depends on the problem, so each case must read them in its
// own way.
std::string readingRefusal(const std::string &path, const zzt::WorldReading &reading) {
    const std::string board = boardLabel(reading.board, reading.boardName);
    const std::string damaged = path + " is damaged: ";
    std::string message;
    switch (reading.problem) {
        case zzt::WorldProblem::None: break;
        case zzt::WorldProblem::NotAWorld:
            message = path + " is not a ZZT 3.2 world: it does not start with the 512-byte header whose first two "
                             "bytes are FF FF.";
            break;
        case zzt::WorldProblem::BoardCount:
            message = path + " is not a ZZT 3.2 world: its board count field is " + std::to_string(reading.value) +
                      ", and ZZT holds 1 to " + std::to_string(zzt::BOARD_COUNT_LIMIT) + " boards (a field of 0 to " +
                      std::to_string(zzt::BOARD_COUNT_LIMIT - 1) + ").";
            break;
        case zzt::WorldProblem::BoardPastEnd:
            // A negative value marks a file that ends before the length itself could be read, so
            // there is no count to report.
            message = damaged + (reading.value < 0 ? "the file ends inside the length prefix of " + board + "."
                                                   : board + " runs past the end of the file: its length prefix counts " +
                                                         std::to_string(reading.value) + " bytes, and only " +
                                                         std::to_string(reading.left) + " follow.");
            break;
        case zzt::WorldProblem::Tiles:
            message = damaged + "the tile runs of " + board + " do not add up to the " +
                      std::to_string(zzt::TILE_COUNT) + " tiles of a board: they reach " +
                      std::to_string(reading.value) + " within its length.";
            break;
        case zzt::WorldProblem::InfoPastBoard:
            message = damaged + board + " ends before its stats, inside the " + std::to_string(zzt::INFO_SIZE) +
                      " bytes of its board info or the 2 of its stat count field.";
            break;
        case zzt::WorldProblem::StatCount:
            message = damaged + "the stat count field of " + board + " is " + std::to_string(reading.value) +
                      ", and ZZT holds 1 to " + std::to_string(zzt::STAT_LIMIT) + " stats (a field of 0 to " +
                      std::to_string(zzt::STAT_LIMIT - 1) + ").";
            break;
        case zzt::WorldProblem::StatPastBoard:
            message = damaged + "stat " + std::to_string(reading.value) + " of " + board +
                      " runs past the board's length.";
            break;
        case zzt::WorldProblem::Binding:
            // Here left is the number of another stat, not a count of bytes as for BoardPastEnd.
            message = damaged + "stat " + std::to_string(reading.value) + " of " + board + " runs the code of stat " +
                      std::to_string(reading.left) + ", which does not come before it: ZZT would run whatever its "
                      "memory holds there.";
            break;
    }
    return message + " Nothing was written.";
}

// Puts the name line first, replacing one that already leads: "@old", "#play c" under the name
// music becomes "@music", "#play c". Only the first line is looked at, and the name goes in as
// given, unchecked.
std::string namedCode(const std::string &name, const std::vector<std::string> &lines) {
    std::vector<std::string> named = {"@" + name};
    const bool alreadyNamed = !lines.empty() && zzt::classifyLine(lines[0]) == zzt::LineKind::Name;
    named.insert(named.end(), lines.begin() + (alreadyNamed ? 1 : 0), lines.end());
    return zzt::storedCode(named);
}

}  // namespace world
