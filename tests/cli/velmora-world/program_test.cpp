// velmora-world run whole, its files read back by a reader of this file's own, written from the
// format's facts: the header, every tile after run-length decoding, every stat field, the code.
// POSIX: the runs use the test support's fork and exec, the full disk a file-size limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include "compositions.hpp"
#include "support.hpp"

namespace {

const std::string WORLD_PROGRAM = VELMORA_WORLD_PROGRAM;

// ---- The reader -------------------------------------------------------------------------------

// Reads little-endian fields in order; running past the end is a failure of the file.
class Cursor {
public:
    explicit Cursor(const std::string &bytes) : bytes(bytes) {}
    std::uint8_t u8() {
        if (at >= bytes.size()) throw std::runtime_error("the file ends inside a field");
        return static_cast<std::uint8_t>(bytes[at++]);
    }
    int u16() {
        const int low = u8();
        return low | (u8() << 8);
    }
    int i16() {
        const int value = u16();
        return value >= 0x8000 ? value - 0x10000 : value;
    }
    long u32() {
        const long low = u16();
        return low | (static_cast<long>(u16()) << 16);
    }
    // str[capacity]; zeros is set false when a byte past the length is not 0.
    std::string text(std::size_t capacity, bool &zeros) {
        const std::size_t length = u8();
        if (length > capacity) throw std::runtime_error("a string longer than its field");
        std::string value;
        for (std::size_t k = 0; k < capacity; ++k) {
            const std::uint8_t c = u8();
            if (k < length) {
                value += static_cast<char>(c);
            } else if (c != 0) {
                zeros = false;
            }
        }
        return value;
    }
    // True when the next count bytes are all 0.
    bool zeros(std::size_t count) {
        bool all = true;
        for (std::size_t k = 0; k < count; ++k) all = u8() == 0 && all;
        return all;
    }
    std::string take(std::size_t count) {
        if (bytes.size() - at < count) throw std::runtime_error("the file ends inside the code");
        const std::string part = bytes.substr(at, count);
        at += count;
        return part;
    }
    std::size_t offset() const { return at; }
    bool atEnd() const { return at == bytes.size(); }

private:
    const std::string &bytes;
    std::size_t at = 0;
};

struct Tile {
    int element;
    int colour;
    bool operator==(const Tile &other) const { return element == other.element && colour == other.colour; }
};
void PrintTo(const Tile &tile, std::ostream *out) { *out << '(' << tile.element << ", " << tile.colour << ')'; }

struct TileRun {
    int count;
    Tile tile;
};

struct Stat {
    int x, y, stepX, stepY, cycle, p1, p2, p3, follower, leader;
    Tile under;
    long pointer;
    int instruction, codeLength;
    bool unusedZero;
    std::string code;
    std::string bytes;  // the record and its code, as stored
};

struct Board {
    int length;                // the length prefix
    std::size_t lengthCounted; // the bytes that actually followed it, up to the end of the last stat
    std::string name;
    bool nameZeros = true;
    std::vector<TileRun> runs;
    std::array<Tile, 1500> tiles;
    int maxShots, dark, reenterWhenZapped, reenterX, reenterY, timeLimit;
    std::array<int, 4> neighbours;
    std::string message;
    bool messageZeros = true;
    bool infoUnusedZero;
    int statCountField;
    std::vector<Stat> stats;
    std::string tail;   // what the length prefix counts after the last stat
    std::string bytes;  // the whole record, prefix included
    std::size_t tilesStart, tilesEnd;  // where the runs are in bytes

    const Tile &at(int x, int y) const { return tiles[static_cast<std::size_t>((y - 1) * 60 + x - 1)]; }
};

Board readBoard(Cursor &in, const std::string &file) {
    Board board;
    const std::size_t start = in.offset();
    board.length = in.u16();
    board.name = in.text(50, board.nameZeros);
    board.tilesStart = in.offset() - start;
    std::size_t tiles = 0;
    while (tiles < 1500) {
        int count = in.u8();
        const int element = in.u8();
        const int colour = in.u8();
        board.runs.push_back({count, {element, colour}});
        if (count == 0) count = 256;  // how ZZT reads a count of 0
        for (int k = 0; k < count && tiles < 1500; ++k) board.tiles[tiles++] = {element, colour};
    }
    board.tilesEnd = in.offset() - start;
    board.maxShots = in.u8();
    board.dark = in.u8();
    for (int &neighbour : board.neighbours) neighbour = in.u8();
    board.reenterWhenZapped = in.u8();
    board.message = in.text(58, board.messageZeros);
    board.reenterX = in.u8();
    board.reenterY = in.u8();
    board.timeLimit = in.i16();
    board.infoUnusedZero = in.zeros(16);
    board.statCountField = in.i16();
    for (int k = 0; k <= board.statCountField; ++k) {
        Stat stat;
        const std::size_t statStart = in.offset();
        stat.x = in.u8();
        stat.y = in.u8();
        stat.stepX = in.i16();
        stat.stepY = in.i16();
        stat.cycle = in.i16();
        stat.p1 = in.u8();
        stat.p2 = in.u8();
        stat.p3 = in.u8();
        stat.follower = in.i16();
        stat.leader = in.i16();
        stat.under.element = in.u8();
        stat.under.colour = in.u8();
        stat.pointer = in.u32();
        stat.instruction = in.i16();
        stat.codeLength = in.i16();
        stat.unusedZero = in.zeros(8);
        if (stat.codeLength > 0) stat.code = in.take(static_cast<std::size_t>(stat.codeLength));
        stat.bytes = file.substr(statStart, in.offset() - statStart);
        board.stats.push_back(stat);
    }
    board.lengthCounted = in.offset() - start - 2;
    // Bytes after the last stat that the length prefix still counts: kept by other editors.
    if (board.length > static_cast<int>(board.lengthCounted)) {
        board.tail = in.take(static_cast<std::size_t>(board.length) - board.lengthCounted);
    }
    board.bytes = file.substr(start, in.offset() - start);
    return board;
}

struct World {
    int marker, boardCountField, ammo, gems, health, currentBoard, torches, torchTicks, energizerTicks;
    int unused, score, boardSeconds, boardHundredths, savedGame;
    std::array<int, 7> keys;
    std::string name;
    bool stringsZero = true;
    std::array<std::string, 10> flags;
    bool paddingZero;
    std::vector<Board> boards;
    bool endsAfterLastBoard;
    std::string header;  // the first 512 bytes
    std::string rest;    // what follows the last board
};

World readWorld(const std::string &file) {
    Cursor in(file);
    World world;
    world.marker = in.i16();
    world.boardCountField = in.i16();
    world.ammo = in.i16();
    world.gems = in.i16();
    for (int &key : world.keys) key = in.u8();
    world.health = in.i16();
    world.currentBoard = in.i16();
    world.torches = in.i16();
    world.torchTicks = in.i16();
    world.energizerTicks = in.i16();
    world.unused = in.i16();
    world.score = in.i16();
    world.name = in.text(20, world.stringsZero);
    for (std::string &flag : world.flags) flag = in.text(20, world.stringsZero);
    world.boardSeconds = in.i16();
    world.boardHundredths = in.i16();
    world.savedGame = in.u8();
    world.paddingZero = in.zeros(512 - 265);
    for (int k = 0; k <= world.boardCountField; ++k) world.boards.push_back(readBoard(in, file));
    world.endsAfterLastBoard = in.atEnd();
    world.header = file.substr(0, 512);
    world.rest = file.substr(in.offset());
    return world;
}

Board readBoardFile(const std::string &file) {
    Cursor in(file);
    Board board = readBoard(in, file);
    EXPECT_TRUE(in.atEnd()) << "bytes after the board";
    return board;
}

// ---- What the program's board must hold ----------------------------------------------------------

// The board as velmora-world lays it out: ZZT's fresh board (normal walls of colour 0x0E around
// the edge), the title in white text elements (53, the character in the colour byte) centred
// on row 10 between the walls, the music object at (30, 12) and the player at (30, 15).
Tile expectedTile(int x, int y, const std::string &title) {
    if (x == 1 || x == 60 || y == 1 || y == 25) return {22, 0x0E};
    // The 58 columns 2..59 hold the title with (58 - length) / 2 blanks before it.
    const int start = 2 + (58 - static_cast<int>(title.size())) / 2;
    if (y == 10 && x >= start && x < start + static_cast<int>(title.size())) {
        return {53, static_cast<std::uint8_t>(title[static_cast<std::size_t>(x - start)])};
    }
    if (x == 30 && y == 12) return {36, 0x0F};  // the object, white on black
    if (x == 30 && y == 15) return {4, 0x1F};   // the player as ZZT draws it
    return {0, 0};                              // empty, as on ZZT's fresh board
}

void expectMusicBoard(const Board &board, const std::string &title, const std::string &code) {
    EXPECT_EQ(board.length, static_cast<int>(board.lengthCounted)) << "the length prefix must be exact";
    EXPECT_LE(board.length, 20000);
    EXPECT_EQ(board.name, title);
    EXPECT_TRUE(board.nameZeros);
    int tiles = 0;
    for (const TileRun &run : board.runs) {
        EXPECT_GE(run.count, 1);  // ZZT writes counts of 1..255 only
        tiles += run.count;
    }
    EXPECT_EQ(tiles, 1500) << "the runs must cover the board exactly";
    for (int y = 1; y <= 25; ++y) {
        for (int x = 1; x <= 60; ++x) EXPECT_EQ(board.at(x, y), expectedTile(x, y, title)) << x << ", " << y;
    }
    // A fresh board's info, with the re-entry point at the player.
    EXPECT_EQ(board.maxShots, 255);
    EXPECT_EQ(board.dark, 0);
    EXPECT_EQ(board.neighbours, (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(board.reenterWhenZapped, 0);
    EXPECT_EQ(board.message, "");
    EXPECT_TRUE(board.messageZeros);
    EXPECT_EQ(board.reenterX, 30);
    EXPECT_EQ(board.reenterY, 15);
    EXPECT_EQ(board.timeLimit, 0);
    EXPECT_TRUE(board.infoUnusedZero);

    ASSERT_EQ(board.statCountField, 1) << "two stats: the player and the object";
    const Stat &player = board.stats[0];
    EXPECT_EQ(player.x, 30);
    EXPECT_EQ(player.y, 15);
    EXPECT_EQ(board.at(player.x, player.y).element, 4);
    const Stat &object = board.stats[1];
    EXPECT_EQ(object.x, 30);
    EXPECT_EQ(object.y, 12);
    EXPECT_EQ(board.at(object.x, object.y).element, 36);
    for (const Stat *stat : {&player, &object}) {
        EXPECT_EQ(stat->stepX, 0);
        EXPECT_EQ(stat->stepY, 0);
        EXPECT_EQ(stat->p2, 0);
        EXPECT_EQ(stat->p3, 0);
        EXPECT_EQ(stat->follower, -1);
        EXPECT_EQ(stat->leader, -1);
        EXPECT_EQ(stat->under, (Tile{0, 0}));
        EXPECT_EQ(stat->pointer, 0);
        EXPECT_EQ(stat->instruction, 0);
        EXPECT_TRUE(stat->unusedZero);
    }
    EXPECT_EQ(player.cycle, 1);
    EXPECT_EQ(player.p1, 0);
    EXPECT_EQ(player.codeLength, 0);
    EXPECT_EQ(object.cycle, 3);   // ZZT's default for a new object
    EXPECT_EQ(object.p1, 0x0E);   // the double music note of code page 437
    EXPECT_EQ(object.codeLength, static_cast<int>(code.size()));
    EXPECT_EQ(object.code, code);
}

void expectMusicWorld(const World &world, const std::string &name, const std::string &title, const std::string &code) {
    EXPECT_EQ(world.marker, -1);
    EXPECT_EQ(world.boardCountField, 1) << "two boards: the title screen and the board where play starts";
    EXPECT_EQ(world.ammo, 0);
    EXPECT_EQ(world.gems, 0);
    EXPECT_EQ(world.keys, (std::array<int, 7>{}));
    EXPECT_EQ(world.health, 100);
    EXPECT_EQ(world.currentBoard, 1);  // P starts play on board 1
    EXPECT_EQ(world.torches, 0);
    EXPECT_EQ(world.torchTicks, 0);
    EXPECT_EQ(world.energizerTicks, 0);
    EXPECT_EQ(world.unused, 0);
    EXPECT_EQ(world.score, 0);
    EXPECT_EQ(world.name, name);
    for (const std::string &flag : world.flags) EXPECT_EQ(flag, "");
    EXPECT_TRUE(world.stringsZero);
    EXPECT_EQ(world.boardSeconds, 0);
    EXPECT_EQ(world.boardHundredths, 0);
    EXPECT_EQ(world.savedGame, 0);
    EXPECT_TRUE(world.paddingZero);
    EXPECT_TRUE(world.endsAfterLastBoard);
    ASSERT_EQ(world.boards.size(), 2u);
    for (const Board &board : world.boards) expectMusicBoard(board, title, code);
}

// The code as an object stores it: every line end, LF here, becomes a CR.
std::string crEnded(std::string text) {
    for (char &c : text) c = c == '\n' ? '\r' : c;
    return text;
}

int countLines(const std::string &text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

// Files in a directory, so that a test can see that nothing was left beside the output.
std::vector<std::string> filesIn(const std::string &directory) {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

std::string freshDirectory(const std::string &name) {
    const std::string path = tempPath(name);
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

// Converts a module with velmora, then makes a world and a board of the code, and reads both.
void checkModuleCode(const std::string &name, const ModDescription &module, const std::vector<std::string> &options) {
    const std::string directory = freshDirectory(name);
    writeFile(directory + "/" + name + ".mod", buildModule(module));
    std::vector<std::string> arguments = {directory + "/" + name + ".mod"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), {"-o", directory + "/" + name + ".txt"});
    ASSERT_EQ(runProgram(arguments).status, 0);
    // velmora's text, with LF line ends (on Windows its file has CR LF, checked here).
    const std::string text = readTextOutput(directory + "/" + name + ".txt");
    const std::string code = crEnded(text);

    const RunResult world = runCommand(WORLD_PROGRAM, {name + ".txt", "-o", name + ".zzt"}, "", "", directory);
    EXPECT_EQ(world.status, 0);
    EXPECT_EQ(world.err, "") << "velmora's code needs no warning";
    const World read = readWorld(readFile(directory + "/" + name + ".zzt"));
    std::string upper = name;
    for (char &c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    expectMusicWorld(read, upper, name, code);
    ASSERT_EQ(read.boards.size(), 2u);
    // The report: the file, the world's name, the lines, and the size the length prefix counts.
    EXPECT_EQ(world.out, name + ".zzt: the world " + upper + ", whose title screen plays " +
                             std::to_string(countLines(text)) + " lines of code.\nBoard size: " +
                             std::to_string(read.boards[0].length) + " of the 20000 bytes ZZT allows.\n");

    const RunResult board = runCommand(WORLD_PROGRAM, {name + ".txt", "-o", name + ".brd"}, "", "", directory);
    EXPECT_EQ(board.status, 0);
    EXPECT_EQ(board.err, "");
    EXPECT_EQ(board.out, name + ".brd: a board to import in ZZT's editor, whose object plays " +
                             std::to_string(countLines(text)) + " lines of code.\nBoard size: " +
                             std::to_string(read.boards[0].length) + " of the 20000 bytes ZZT allows.\n");
    const std::string boardFile = readFile(directory + "/" + name + ".brd");
    expectMusicBoard(readBoardFile(boardFile), name, code);
    EXPECT_EQ(boardFile, read.boards[0].bytes) << "the board file holds the world's board";
}

// ---- The tests ----------------------------------------------------------------------------------

TEST(WorldProgram, TheDemoModulesCodeBecomesAWorldAndABoard) {
    checkModuleCode("demo", demoModule(), {"-c", "1", "-c", "2"});
}

TEST(WorldProgram, TheLargestModulesCodeFitsAndIsReadBackWhole) {
    // The largest module the format allows, one channel: about 12,000 bytes of code.
    checkModuleCode("largest", largestModule(), {"-c", "1"});
}

// The demo's two channels looped: velmora-world writes the looped code into the board and, as
// text, beside it, and the preview plays two passes of it. A pass of the demo is its 4 patterns
// of 64 rows of 2 ticks, 512 ticks, a multiple of the 8 ticks between turns of cycle 4 at speed
// 4, so no rest is added; two passes sound back to back from tick 1: 1025 ticks, 26 lines each,
// no gap and nothing dropped.
TEST(WorldProgram, ALoopedDemoPlaysTwoPassesWithoutDropOrGap) {
    const std::string directory = freshDirectory("loop");
    ASSERT_EQ(runProgram({std::string(VELMORA_SOURCE_DIR) + "/examples/demo.mod", "-c", "1", "-c", "2", "-o",
                          directory + "/demo.txt"})
                  .status,
              0);
    const RunResult board = runCommand(WORLD_PROGRAM, {"demo.txt", "--loop", "-o", "demo.brd"}, "", "", directory);
    ASSERT_EQ(board.status, 0) << board.out;
    EXPECT_NE(board.out.find("\nLoop: each pass lasts 512 ticks at game speed 4; #restart follows "),
              std::string::npos)
        << board.out;
    const Board read = readBoardFile(readFile(directory + "/demo.brd"));
    ASSERT_EQ(read.stats.size(), 2u);
    const std::string looped = read.stats[1].code;
    // The demo's code as it was, then the idle moves, then #restart.
    const std::string original = crEnded(readTextOutput(directory + "/demo.txt"));
    const std::string plain = original.substr(original.find("#cycle"));
    ASSERT_EQ(looped.compare(0, plain.size(), plain), 0);
    const std::string tail = looped.substr(plain.size());
    EXPECT_EQ(tail.find_first_not_of("/i\r"), tail.size() - std::string("#restart\r").size()) << tail;

    const RunResult text = runCommand(WORLD_PROGRAM, {"demo.txt", "--loop", "-o", "looped.txt"}, "", "", directory);
    ASSERT_EQ(text.status, 0);
    EXPECT_EQ(crEnded(readTextOutput(directory + "/looped.txt")), looped) << "the text is the board's code";

    const RunResult heard = runCommand(VELMORA_PREVIEW_PROGRAM, {"looped.txt", "--passes", "2"}, "", "", directory);
    EXPECT_EQ(heard.status, 0);
    // From start value 0, 1025 ticks; over every start the first turn waits 0 to 2 game
    // ticks of 2 timer ticks for CurrentTick = 1 (mod 3), and every line still reaches the
    // queue while the one before plays: 1025 to 1029 ticks, the same sound.
    EXPECT_EQ(heard.out,
              "Game speed 4: a game tick every 2 timer ticks.\n"
              "Over the 100 start values of ZZT's tick counter:\n"
              "Play time: 0:56.30\u20130:56.52 (1025\u20131029 ticks)\n"
              "#play lines: 52 played, 0 dropped\n"
              "Silent gaps: 0 (0:00.00, 0 ticks)\n"
              "Every start sounds the same (only the wait before the first note varies).\n"
              "The code loops (#restart): the preview plays 2 passes.\n");
}

// The ticks that the #play lines of a code (LF line ends) last one after the other, read as ZZT
// reads them: each line starts with t (1 tick) in effect; t s i q h w set 1 to 32 ticks, a dot
// makes the length 3 div 2 of itself and a 3 a third of it; a note letter, an x and a drum digit
// (any but 3) each play an event of the length in effect; everything else (octave signs, sharps
// and flats, spaces) plays nothing.
std::uint64_t playedTicks(const std::string &code) {
    std::uint64_t ticks = 0;
    std::istringstream lines(code);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("#play", 0) != 0) continue;
        std::uint64_t length = 1;
        for (std::size_t k = 5; k < line.size(); ++k) {
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(line[k])));
            const std::size_t letter = std::string("tsiqhw").find(c);
            if (letter != std::string::npos) {
                length = std::uint64_t(1) << letter;
            } else if (c == '.') {
                length = length * 3 / 2;
            } else if (c == '3') {
                length /= 3;
            } else if ((c >= 'a' && c <= 'g') || c == 'x' || (c >= '0' && c <= '9')) {
                ticks += length;
            }
        }
    }
    return ticks;
}

// --loop --compact on the demo's two channels: the rewrite keeps to cycles whose turns fall on
// the tick where the song's sound ends, 512 (4 patterns of 64 rows of 2 ticks), so the loop adds
// no rest and each pass lasts as long as the song. The looped code's #play lines last those 512
// ticks and no more, and two passes sound back to back from tick 1 as two of the demo's own
// loop do: 1025 ticks from start value 0, 1025 to 1029 over every start, no gap, nothing dropped.
TEST(WorldProgram, ACompactedLoopOfTheDemoLastsAsLongAsTheSong) {
    const std::string directory = freshDirectory("loop-compact");
    ASSERT_EQ(runProgram({std::string(VELMORA_SOURCE_DIR) + "/examples/demo.mod", "-c", "1", "-c", "2", "-o",
                          directory + "/demo.txt"})
                  .status,
              0);
    ASSERT_EQ(playedTicks(readTextOutput(directory + "/demo.txt")), 512u) << "the song as velmora writes it";
    const RunResult run =
        runCommand(WORLD_PROGRAM, {"demo.txt", "--loop", "--compact", "-o", "both.txt"}, "", "", directory);
    ASSERT_EQ(run.status, 0) << run.out;
    const std::string loopLine = "\nLoop: each pass lasts 512 ticks at game speed 4; #restart follows ";
    const std::size_t at = run.out.find(loopLine);
    ASSERT_NE(at, std::string::npos) << run.out;
    const std::string rest = run.out.substr(at + loopLine.size());
    EXPECT_EQ(rest.substr(rest.find(' ')), " more idle moves.\n") << run.out;

    const std::string looped = readTextOutput(directory + "/both.txt");
    EXPECT_EQ(playedTicks(looped), 512u) << looped;
    ASSERT_EQ(runCommand(WORLD_PROGRAM, {"demo.txt", "--loop", "-o", "loop.txt"}, "", "", directory).status, 0);
    EXPECT_LT(looped.size(), readTextOutput(directory + "/loop.txt").size()) << "compacted, the loop is smaller";
    const RunResult heard = runCommand(VELMORA_PREVIEW_PROGRAM, {"both.txt", "--passes", "2"}, "", "", directory);
    EXPECT_EQ(heard.status, 0);
    EXPECT_NE(heard.out.find("Play time: 0:56.30\u20130:56.52 (1025\u20131029 ticks)\n"), std::string::npos) << heard.out;
    EXPECT_NE(heard.out.find(" played, 0 dropped\nSilent gaps: 0 (0:00.00, 0 ticks)\nEvery start sounds the same"),
              std::string::npos)
        << heard.out;
}

TEST(WorldProgram, EveryKindOfLineEndIsStoredAsCarriageReturn) {
    const std::string stored = "#cycle 4\r#play c\r/i\r";
    struct Case {
        const char *name;
        std::string text;
    };
    const Case cases[] = {
        {"LF", "#cycle 4\n#play c\n/i\n"},
        {"CR LF, as velmora writes on Windows", "#cycle 4\r\n#play c\r\n/i\r\n"},
        {"CR, as ZZT stores it", "#cycle 4\r#play c\r/i\r"},
        {"a mix", "#cycle 4\r\n#play c\r/i\n"},
        {"no end on the last line", "#cycle 4\n#play c\n/i"},
    };
    const std::string directory = freshDirectory("line-ends");
    for (const Case &c : cases) {
        writeBytes("line-ends/code.txt", std::vector<std::uint8_t>(c.text.begin(), c.text.end()));
        const RunResult run = runCommand(WORLD_PROGRAM, {"code.txt", "-o", "code.brd"}, "", "", directory);
        EXPECT_EQ(run.status, 0) << c.name;
        EXPECT_EQ(run.err, "") << c.name;
        expectMusicBoard(readBoardFile(readFile(directory + "/code.brd")), "code", stored);

        // The same text on standard input, "-": the title is then "untitled".
        const RunResult piped = runCommandPiped(WORLD_PROGRAM, {"-", "-o", directory + "/piped.zzt"},
                                                std::vector<std::uint8_t>(c.text.begin(), c.text.end()));
        EXPECT_EQ(piped.status, 0) << c.name;
        expectMusicWorld(readWorld(readFile(directory + "/piped.zzt")), "PIPED", "untitled", stored);
    }
}

TEST(WorldProgram, TheTitleIsCutToWhatABoardNameHolds) {
    const std::string fifty(50, 'T');
    struct Case {
        const char *name;
        std::vector<std::string> titleArguments;  // after "code.txt -o code.zzt"
        std::string title;                          // the board's name and its text
        bool cut;
    };
    const Case cases[] = {
        {"the input's name by default", {}, "code", false},
        {"given", {"--title", "Night Song"}, "Night Song", false},
        {"exactly 50 characters", {"--title", fifty}, fifty, false},
        {"51 characters", {"--title", fifty + "X"}, fifty, true},
        {"far longer", {"--title", fifty + std::string(200, 'Y')}, fifty, true},
        {"empty", {"--title", ""}, "untitled", false},
    };
    const std::string directory = freshDirectory("titles");
    writeBytes("titles/code.txt", {'#', 'e', 'n', 'd', '\n'});
    for (const Case &c : cases) {
        std::vector<std::string> arguments = {"code.txt", "-o", "code.zzt"};
        arguments.insert(arguments.end(), c.titleArguments.begin(), c.titleArguments.end());
        const RunResult run = runCommand(WORLD_PROGRAM, arguments, "", "", directory);
        EXPECT_EQ(run.status, 0) << c.name;
        EXPECT_EQ(run.err, c.cut ? "Warning: the title is cut to 50 characters, all that a ZZT board name holds: \"" +
                                       fifty + "\".\n"
                                 : "")
            << c.name;
        expectMusicWorld(readWorld(readFile(directory + "/code.zzt")), "CODE", c.title, "#end\r");
    }
}

TEST(WorldProgram, TheTitleTakesItsNameFromTheInputWithoutFolderAndExtension) {
    const std::string directory = freshDirectory("named");
    std::filesystem::create_directories(directory + "/songs");
    writeBytes("named/songs/Night Song.v2.txt", {'#', 'e', 'n', 'd', '\n'});
    const RunResult run = runCommand(WORLD_PROGRAM, {"songs/Night Song.v2.txt", "-o", "night.brd"}, "", "", directory);
    EXPECT_EQ(run.status, 0);
    expectMusicBoard(readBoardFile(readFile(directory + "/night.brd")), "Night Song.v2", "#end\r");
}

TEST(WorldProgram, ATitleLetterThatChangesAloneStartsANewRun) {
    // "aaab": three text tiles of character a and one of b, the element the same. In row order
    // they follow the wall at (1, 10) and 27 empty tiles: (58 - 4) / 2 = 27 blanks before them.
    const std::string directory = freshDirectory("runs");
    writeBytes("runs/code.txt", {'#', 'e', 'n', 'd', '\n'});
    ASSERT_EQ(runCommand(WORLD_PROGRAM, {"code.txt", "-o", "code.brd", "--title", "aaab"}, "", "", directory).status, 0);
    const Board board = readBoardFile(readFile(directory + "/code.brd"));
    bool found = false;
    for (std::size_t k = 0; k + 3 < board.runs.size(); ++k) {
        const TileRun &before = board.runs[k];
        const TileRun &a = board.runs[k + 1];
        const TileRun &b = board.runs[k + 2];
        const TileRun &after = board.runs[k + 3];
        if (a.tile == Tile{53, 'a'}) {
            found = true;
            EXPECT_EQ(before.count, 27);
            EXPECT_EQ(before.tile, (Tile{0, 0}));
            EXPECT_EQ(a.count, 3);
            EXPECT_EQ(b.count, 1);
            EXPECT_EQ(b.tile, (Tile{53, 'b'}));
            EXPECT_EQ(after.tile, (Tile{0, 0}));
        }
    }
    EXPECT_TRUE(found);
    expectMusicBoard(board, "aaab", "#end\r");
}

// Code whose stored form (CR after each line) is exactly size bytes, in comment lines of at
// most 42 characters so that no warning comes with it.
std::string codeOfStoredSize(std::size_t size) {
    std::string text;
    while (size > 0) {
        const std::size_t line = std::min<std::size_t>(size, 41);  // 40 characters and the end
        const std::size_t rest = size - line;
        // A last piece of 1 byte would be an empty line; keep every line a comment instead.
        const std::size_t take = rest == 1 ? line - 1 : line;
        text += "'" + std::string(take - 2, 'x') + "\n";
        size -= take;
    }
    return text;
}

TEST(WorldProgram, TheLargestBoardThatFitsIsWrittenAndOneByteMoreIsRefused) {
    const std::string directory = freshDirectory("limit");
    // What the board costs besides the code: a run with 9 bytes of stored code ("#cycle 4" CR)
    // gives it, read from the length prefix.
    writeBytes("limit/small.txt", {'#', 'c', 'y', 'c', 'l', 'e', ' ', '4', '\n'});
    ASSERT_EQ(runCommand(WORLD_PROGRAM, {"small.txt", "-o", "small.brd", "--title", "limit"}, "", "", directory).status, 0);
    const int overhead = readBoardFile(readFile(directory + "/small.brd")).length - 9;
    ASSERT_GT(overhead, 0);
    const std::size_t fits = 20000 - static_cast<std::size_t>(overhead);

    for (const char *output : {"fits.zzt", "fits.brd"}) {
        const std::string text = codeOfStoredSize(fits);
        writeBytes("limit/code.txt", std::vector<std::uint8_t>(text.begin(), text.end()));
        const RunResult run = runCommand(WORLD_PROGRAM, {"code.txt", "-o", output, "--title", "limit"}, "", "", directory);
        EXPECT_EQ(run.status, 0) << output;
        EXPECT_EQ(run.err, "") << output;
        const std::string file = readFile(directory + "/" + output);
        const Board board = std::string(output).find(".zzt") != std::string::npos ? readWorld(file).boards.at(0)
                                                                                   : readBoardFile(file);
        EXPECT_EQ(board.length, 20000) << output;
        expectMusicBoard(board, "limit", crEnded(text));
    }

    for (const char *output : {"over.zzt", "over.brd"}) {
        const std::string text = codeOfStoredSize(fits + 1);
        writeBytes("limit/code.txt", std::vector<std::uint8_t>(text.begin(), text.end()));
        // An older file of that name stays as it was.
        writeBytes(std::string("limit/") + output, {'o', 'l', 'd'});
        const RunResult run = runCommand(WORLD_PROGRAM, {"code.txt", "-o", output, "--title", "limit"}, "", "", directory);
        EXPECT_EQ(run.status, 1) << output;
        EXPECT_EQ(run.out,
                  "ERROR: The board would be 20001 bytes; ZZT holds at most 20000 bytes of a board. Nothing was "
                  "written: make the code shorter, for instance by converting with velmora --fast or one channel "
                  "only.\n")
            << output;
        EXPECT_EQ(readFile(directory + "/" + output), "old") << output;
    }
}

TEST(WorldProgram, APlayLineLongerThanZztReadsIsRefusedByItsNumber) {
    const std::string directory = freshDirectory("play");
    struct Case {
        const char *name;
        std::string line;  // line 2, after "#cycle 4"
        const char *refusal;  // the message, or null when the line is kept
    };
    const char *const tooLong = "ERROR: Line 2 is a #play line of 256 characters after the command word; ZZT reads "
                                "only 255 of them. Nothing was written: split the line into shorter #play lines.\n";
    const char *const tooMany = "ERROR: Line 2 is a #play line of more than 127 notes, rests and drums; ZZT keeps "
                                "the first 127 and the code of the next without its duration, which puts the line "
                                "queued after it out of step. Nothing was written: split the line into shorter "
                                "#play lines.\n";
    // ZZT reads 255 characters after the word "#play", the space included, and keeps 127 events
    // (notes, rests, drums) of a line.
    const Case cases[] = {
        {"255 characters after the word", "#play " + std::string(127, 'c') + std::string(127, '+'), nullptr},
        {"256", "#play " + std::string(127, 'c') + std::string(128, '+'), tooLong},
        {"256, in capitals", "#PLAY " + std::string(127, 'C') + std::string(128, '+'), tooLong},
        {"127 events", "#play " + std::string(127, 'x'), nullptr},
        {"128 events", "#play " + std::string(127, 'x') + "9", tooMany},
        {"128 events among characters ZZT skips", "#play t" + std::string(64, 'c') + " q. " + std::string(64, 'd'), tooMany},
        {"another command may be longer", "#cycle " + std::string(300, '4'), nullptr},
        // Every way ZZT reaches its play command.
        {"spaces after the #", "# play " + std::string(127, 'c') + std::string(128, '+'), tooLong},
        {"then", "#then play " + std::string(127, 'c') + std::string(128, '+'), tooLong},
        {"if", "#if alive play " + std::string(127, 'x') + "9", tooMany},
        {"if then", "#if not blocked n then play " + std::string(127, 'c') + std::string(128, '+'), tooLong},
        {"try", "#try rnd play " + std::string(127, 'x') + "9", tooMany},
        // A NUL ends a line for ZZT: a comment before it does not hide the #play after it,
        // and the text of a #play ends at it.
        {"after a NUL", "'note" + std::string(1, '\0') + "#play " + std::string(127, 'x') + "9", tooMany},
        {"cut by a NUL", "#play " + std::string(127, 'x') + std::string(1, '\0') + "'" + std::string(200, 'c'), nullptr},
    };
    for (const Case &c : cases) {
        const std::string text = "#cycle 4\n" + c.line + "\n/i\n";
        writeBytes("play/code.txt", std::vector<std::uint8_t>(text.begin(), text.end()));
        const RunResult run = runCommand(WORLD_PROGRAM, {"code.txt", "-o", "code.zzt"}, "", "", directory);
        if (c.refusal != nullptr) {
            EXPECT_EQ(run.status, 1) << c.name;
            EXPECT_EQ(run.out, c.refusal) << c.name;
            EXPECT_FALSE(fileExists(directory + "/code.zzt")) << c.name;
        } else {
            EXPECT_EQ(run.status, 0) << c.name;
            // The line is over 42 characters, which only earns a warning.
            EXPECT_EQ(run.err.rfind("Warning: line 2 is ", 0), 0u) << c.name;
            expectMusicWorld(readWorld(readFile(directory + "/code.zzt")), "CODE", "code", crEnded(text));
        }
        std::filesystem::remove(directory + "/code.zzt");
    }
}

TEST(WorldProgram, LongLinesAndTextLinesAreKeptWithAWarningOnTheFirst) {
    const std::string directory = freshDirectory("warnings");
    const std::string wide(42 - 6, 'c');  // "#play " and 36 notes: 42 characters, no warning
    struct Case {
        const char *name;
        std::string text;
        std::string warnings;
    };
    const Case cases[] = {
        {"42 characters", "#play " + wide + "\n", ""},
        {"43 characters, then 44", "#cycle 4\n#play " + wide + "d\n#play " + wide + "de\n",
         "Warning: line 2 is 43 characters long (the first such line). It is kept whole, but ZZT's editor shows "
         "only 42 characters of a line and cuts lines longer than 50 when the object is opened.\n"},
        // velmora's screen output saved instead of its -o file.
        {"velmora's progress lines", "Reading mod...\n4 channels detected.\n#cycle 4\n",
         "Warning: line 1 is text that ZZT shows as a message: \"Reading mod...\" (the first such line). If this is "
         "velmora's screen output, write the code alone with velmora ... -o FILE.\n"},
        // A space before the "#" makes the line text.
        {"a command after a space", "#cycle 4\n\n #play c\n",
         "Warning: line 3 is text that ZZT shows as a message: \" #play c\" (the first such line). If this is "
         "velmora's screen output, write the code alone with velmora ... -o FILE.\n"},
        {"every other kind of line is code", "@music\n'comment\n:label\n\n?i\n/i\n#end\n", ""},
        // ZZT reads on after a NUL as at a line's start, and after a move right after it; the
        // warning shows the NUL.
        {"text after a NUL", "#cycle 4\n#play cd" + std::string(1, '\0') + "ef\n",
         "Warning: line 2 holds text that ZZT shows as a message after a NUL byte, which ends a line for ZZT: "
         "\"#play cd<NUL>ef\" (the first such line).\n"},
        {"a comment after a NUL", "'note" + std::string(1, '\0') + "#play c\n", ""},
        {"text after a move", "/i hello\n",
         "Warning: line 1 holds text that ZZT shows as a message after a move: \"/i hello\" (the first such line).\n"},
    };
    for (const Case &c : cases) {
        writeBytes("warnings/code.txt", std::vector<std::uint8_t>(c.text.begin(), c.text.end()));
        const RunResult run = runCommand(WORLD_PROGRAM, {"code.txt", "-o", "code.brd"}, "", "", directory);
        EXPECT_EQ(run.status, 0) << c.name;
        EXPECT_EQ(run.err, c.warnings) << c.name;
        expectMusicBoard(readBoardFile(readFile(directory + "/code.brd")), "code", crEnded(c.text));
    }
}

TEST(WorldProgram, ANameThatZztCannotOpenIsWrittenWithASuggestion) {
    const std::string directory = freshDirectory("names");
    writeBytes("names/code.txt", {'#', 'e', 'n', 'd', '\n'});
    struct Case {
        std::string output;
        std::string worldName;  // the name stored in a world: the one suggested
        bool warned;
    };
    // Up to 8 letters, digits or "-" before the extension, which may be in any case.
    const Case cases[] = {
        {"song.zzt", "SONG", false},
        {"SONG-2.ZZT", "SONG-2", false},
        {"abcdefgh.Zzt", "ABCDEFGH", false},
        {"abcdefghi.zzt", "ABCDEFGH", true},
        {"my song.zzt", "MYSONG", true},
        {"my_song.brd", "MYSONG", true},
        {"___.zzt", "UNTITLED", true},
    };
    for (const Case &c : cases) {
        const RunResult run = runCommand(WORLD_PROGRAM, {"code.txt", "-o", c.output}, "", "", directory);
        EXPECT_EQ(run.status, 0) << c.output;
        const bool world = c.output.find(".brd") == std::string::npos;
        const std::string warning = "Warning: ZZT opens only file names of 1 to 8 letters, digits or '-' before the "
                                    "extension; rename " +
                                    c.output + " to " + c.worldName +
                                    (world ? ".ZZT (the world name stored in it).\n" : ".BRD.\n");
        EXPECT_EQ(run.err, c.warned ? warning : "") << c.output;
        const std::string file = readFile(directory + "/" + c.output);
        if (world) {
            expectMusicWorld(readWorld(file), c.worldName, "code", "#end\r");
        } else {
            expectMusicBoard(readBoardFile(file), "code", "#end\r");
        }
    }
}

TEST(WorldProgram, AMalformedCommandLineGivesTheUsageText) {
    const RunResult help = runCommand(WORLD_PROGRAM, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("velmora-world - ", 0), 0u);
    EXPECT_EQ(help.err, "");
    const std::vector<std::string> cases[] = {
        {},                                          // nothing
        {"code.txt"},                                // no -o
        {"code.txt", "-o"},                          // -o without a file
        {"code.txt", "-o", "code.wav"},              // neither .zzt, .brd nor .txt
        {"code.txt", "-o", "code"},                  // no extension
        {"code.txt", "-o", "code.zzt.wav"},          // the last extension counts
        {"code.txt", "-o", "a.zzt", "--loop", "--loop"},
        {"-o", "code.zzt"},                          // no input
        {"a.txt", "b.txt", "-o", "code.zzt"},        // two inputs
        {"code.txt", "-o", "a.zzt", "-o", "b.zzt"},  // two outputs
        {"code.txt", "-o", "a.zzt", "--title", "a", "--title", "b"},
        {"code.txt", "-o", "a.zzt", "--title"},      // --title without a value
        {"code.txt", "-o", "a.zzt", "--fast"},       // an option of velmora's, not this program's
        {"code.txt", "-o", "a.zzt", "-t", "x"},
        // Options of an existing world: --board, --at, --name and --replace go with --into.
        {"code.txt", "-o", "a.zzt", "--board", "1"},
        {"code.txt", "-o", "a.zzt", "--replace"},
        {"code.txt", "-o", "a.zzt", "--name", "tune"},
        {"code.txt", "--into", "w.zzt", "-o", "a.brd", "--board", "1"},  // the result is a world
        {"code.txt", "--into", "w.zzt", "-o", "a.zzt", "--title", "x"},  // the board has its name
        {"code.txt", "--into", "w.zzt", "--board", "1"},                 // no -o
        {"code.txt", "--into", "w.zzt", "-o", "a.zzt", "--at", "61,1"},   // x is 1..60
        {"code.txt", "--into", "w.zzt", "-o", "a.zzt", "--at", "1,26"},   // y is 1..25
        {"code.txt", "--into", "w.zzt", "-o", "a.zzt", "--at", "0,5"},
        {"code.txt", "--into", "w.zzt", "-o", "a.zzt", "--at", "5"},
        {"code.txt", "--into", "w.zzt", "-o", "a.zzt", "--at", "5,5,5"},
        {"code.txt", "--into", "w.zzt", "-o", "a.zzt", "--at", "+5,5"},
        {"code.txt", "--into", "w.zzt", "-o", "a.zzt", "--name", "my tune"},  // ZZT names have no spaces
        {"code.txt", "--into", "w.zzt", "-o", "a.zzt", "--name", ""},
        // "#send a:b" sends to the label b of the object a: no object can be found as "a:b".
        {"code.txt", "--into", "w.zzt", "-o", "a.zzt", "--name", "a:b"},
        {"code.txt", "--into", "w.zzt", "-o", "a.zzt", "--replace", "--replace"},
        {"code.txt", "--into", "-", "-o", "a.zzt"},                      // the world is a file
        {"--boards", "w.zzt", "code.txt"},                               // --boards lists, nothing more
        {"--boards", "w.zzt", "-o", "a.zzt"},
        {"--boards", "w.zzt", "--board", "1"},
        {"--boards"},
    };
    for (const std::vector<std::string> &arguments : cases) {
        const RunResult run = runCommand(WORLD_PROGRAM, arguments);
        std::string line;
        for (const std::string &argument : arguments) line += argument + " ";
        EXPECT_EQ(run.status, 2) << line;
        EXPECT_EQ(run.out, help.out) << line;
        EXPECT_EQ(run.err, "") << line;
    }
    // --help wins wherever it stands.
    EXPECT_EQ(runCommand(WORLD_PROGRAM, {"code.txt", "-o", "x.txt", "--help"}).status, 0);
}

TEST(WorldProgram, FailuresLeaveNoFileBehindAndAnOldFileUnchanged) {
    const std::string directory = freshDirectory("failures");
    writeBytes("failures/code.txt", {'#', 'e', 'n', 'd', '\n'});
    std::filesystem::create_directories(directory + "/folder.zzt");
    std::filesystem::create_directories(directory + "/a b.zzt");
    struct Case {
        const char *name;
        std::vector<std::string> arguments;
        std::string out;
        const char *kept;  // a file under the output name, made before the run, or null
    };
    const Case cases[] = {
        {"missing input", {"missing.txt", "-o", "out.zzt"}, "ERROR: Could not read the code file missing.txt.\n", "out.zzt"},
        {"input is a directory", {"folder.zzt", "-o", "out.brd"}, "ERROR: Could not read the code file folder.zzt.\n", "out.brd"},
        {"output in a missing directory", {"code.txt", "-o", "nowhere/out.zzt"},
         "ERROR: Could not create the output file nowhere/out.zzt.\n", nullptr},
        {"a directory in the way", {"code.txt", "-o", "folder.zzt"}, "ERROR: Could not write folder.zzt: it is a directory.\n",
         nullptr},
        // A name that ZZT cannot open, and a world whose stored name, GAME, is not the output's:
        // each earns a warning when the file is written, and none when the run is refused.
        {"a directory in the way of a name ZZT cannot open", {"code.txt", "-o", "a b.zzt"},
         "ERROR: Could not write a b.zzt: it is a directory.\n", nullptr},
        {"a directory in the way of a world renamed", {"code.txt", "--into", "GAME.ZZT", "--board", "0", "-o", "a b.zzt"},
         "ERROR: Could not write a b.zzt: it is a directory.\n", nullptr},
        // A code file may have a name that velmora-world takes for its output.
        {"the code file as the output", {"tune.zzt", "-o", "tune.zzt"},
         "ERROR: The output file tune.zzt is the code file. Nothing was written.\n", "tune.zzt"},
        {"the code file under another name", {"tune.brd", "-o", "./tune.brd"},
         "ERROR: The output file ./tune.brd is the code file. Nothing was written.\n", "tune.brd"},
        // -o naming the world keeps the world as it was as GAME.BAK, which would take the code's
        // place.
        {"the code file as the backup", {"GAME.BAK", "--into", "GAME.ZZT", "--board", "0", "-o", "GAME.ZZT"},
         "ERROR: The world as it was would be kept as GAME.BAK, which is the code file. Nothing was written: name "
         "another file with -o, or rename the code file.\n",
         "GAME.BAK"},
    };
    ASSERT_EQ(runCommand(WORLD_PROGRAM, {"code.txt", "-o", "GAME.ZZT"}, "", "", directory).status, 0);
    const std::string world = readFile(directory + "/GAME.ZZT");
    for (const Case &c : cases) {
        if (c.kept != nullptr) writeBytes(std::string("failures/") + c.kept, {'o', 'l', 'd'});
        const std::vector<std::string> before = filesIn(directory);
        const RunResult run = runCommand(WORLD_PROGRAM, c.arguments, "", "", directory);
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(run.out, c.out) << c.name;
        EXPECT_EQ(run.err, "") << c.name;
        EXPECT_EQ(filesIn(directory), before) << c.name;
        if (c.kept != nullptr) {
            EXPECT_EQ(readFile(directory + "/" + c.kept), "old") << c.name;
        }
        EXPECT_EQ(readFile(directory + "/GAME.ZZT"), world) << c.name;
    }

    // The code file under the backup's name through a hard link: the same file.
    std::filesystem::remove(directory + "/GAME.BAK");
    std::filesystem::create_hard_link(directory + "/code.txt", directory + "/GAME.BAK");
    const std::vector<std::string> before = filesIn(directory);
    const RunResult linked = runCommand(WORLD_PROGRAM, {"code.txt", "--into", "GAME.ZZT", "--board", "0", "-o", "GAME.ZZT"},
                                        "", "", directory);
    EXPECT_EQ(linked.status, 1);
    EXPECT_EQ(linked.out, "ERROR: The world as it was would be kept as GAME.BAK, which is the code file. Nothing was "
                          "written: name another file with -o, or rename the code file.\n");
    EXPECT_EQ(filesIn(directory), before);
    EXPECT_EQ(readFile(directory + "/code.txt"), "#end\n");
    EXPECT_EQ(readFile(directory + "/GAME.ZZT"), world);
    std::filesystem::remove(directory + "/GAME.BAK");
    // The world read as GAME.BAK, a hard link to the output.
    std::filesystem::create_hard_link(directory + "/GAME.ZZT", directory + "/GAME.BAK");
    const RunResult linkedWorld = runCommand(WORLD_PROGRAM, {"code.txt", "--into", "GAME.BAK", "--board", "0", "-o", "GAME.ZZT"},
                                        "", "", directory);
    EXPECT_EQ(linkedWorld.status, 1);
    EXPECT_EQ(linkedWorld.out, "ERROR: The world as it was would be kept as GAME.BAK, which is the world file. Nothing was "
                          "written: name another file with -o, or rename the world file.\n");
    EXPECT_EQ(filesIn(directory), before);
    EXPECT_EQ(readFile(directory + "/GAME.ZZT"), world);
    std::filesystem::remove(directory + "/GAME.BAK");

    // A code file under the name of the file the output is written in first is left alone: that
    // file gets a name that no file has.
    writeBytes("failures/out.zzt.part0", {'#', 'e', 'n', 'd', '\n'});
    const RunResult beside = runCommand(WORLD_PROGRAM, {"out.zzt.part0", "-o", "out.zzt"}, "", "", directory);
    EXPECT_EQ(beside.status, 0) << beside.out;
    EXPECT_EQ(readFile(directory + "/out.zzt.part0"), "#end\n");
    expectMusicWorld(readWorld(readFile(directory + "/out.zzt")), "OUT", "out.zzt", "#end\r");
}

// A read-only file under the output name, or (on Windows) one that another program has open,
// as an editor holds a world, gets its own message with the file's name and the cause.
TEST(WorldProgram, AnOutputInTheWayIsNamedWithItsCause) {
    const std::string directory = freshDirectory("in-the-way");
    writeBytes("in-the-way/code.txt", {'#', 'e', 'n', 'd', '\n'});
    writeBytes("in-the-way/kept.zzt", {'o', 'l', 'd'});
    const std::string readOnly = directory + "/kept.zzt";
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                               std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    // A read-only world to add the music to and write back: refused before its backup is made.
    ASSERT_EQ(runCommand(WORLD_PROGRAM, {"code.txt", "-o", "game.zzt"}, "", "", directory).status, 0);
    std::filesystem::permissions(directory + "/game.zzt", std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_write | std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    struct Case {
        const char *output;
        const char *cause;
        std::vector<std::string> arguments;
    };
    std::vector<Case> cases = {{"kept.zzt", "it is read-only", {"code.txt", "-o", "kept.zzt"}},
                               {"game.zzt", "it is read-only",
                                {"code.txt", "--into", "game.zzt", "--board", "1", "-o", "game.zzt"}}};
#ifdef _WIN32
    writeBytes("in-the-way/open.brd", {'o', 'l', 'd'});
    const std::string open = directory + "/open.brd";
    const HANDLE held = CreateFileA(open.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    cases.push_back({"open.brd", "it is in use by another program", {"code.txt", "-o", "open.brd"}});
#endif
    for (const Case &c : cases) {
        const std::vector<std::string> before = filesIn(directory);
        const RunResult run = runCommand(WORLD_PROGRAM, c.arguments, "", "", directory);
        EXPECT_EQ(run.status, 1) << c.output;
        EXPECT_EQ(run.out, std::string("ERROR: Could not write ") + c.output + ": " + c.cause + ".\n");
        EXPECT_EQ(filesIn(directory), before) << c.output;
    }
#ifdef _WIN32
    CloseHandle(held);
    EXPECT_EQ(readFile(open), "old");
#endif
    EXPECT_EQ(readFile(readOnly), "old");
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    std::filesystem::permissions(directory + "/game.zzt", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
}

TEST(WorldProgram, AFullDiskLeavesNoFileBehindAndAnOldFileUnchanged) {
    SKIP_ON_WINDOWS("Windows has no limit on the size of the files a program writes (as RLIMIT_FSIZE) to "
                    "stand for a full disk");
    const std::string directory = freshDirectory("full");
    writeBytes("full/code.txt", {'#', 'e', 'n', 'd', '\n'});
    struct Case {
        const char *output;
        std::size_t room;   // bytes a file may take: less than the output, more than the message
    };
    // A board with this code is some 300 bytes, a world 512 bytes more and a second board.
    const Case cases[] = {{"song.zzt", 600}, {"song.brd", 200}};
    for (const Case &c : cases) {
        const std::string path = directory + "/" + c.output;
        writeBytes(std::string("full/") + c.output, {'o', 'l', 'd'});
        const std::vector<std::string> before = filesIn(directory);
        const RunResult run = runCommandOnFullDisk(WORLD_PROGRAM, {directory + "/code.txt", "-o", path}, c.room);
        EXPECT_EQ(run.status, 1) << c.output;
        EXPECT_EQ(run.out, "ERROR: Could not write the output file " + path + " (is the disk full?); nothing was written.\n")
            << c.output;
        EXPECT_EQ(readFile(path), "old") << c.output;
        EXPECT_EQ(filesIn(directory), before) << c.output;
    }
    // The same runs with room enough succeed: the sizes above are what made them fail.
    for (const Case &c : cases) {
        const RunResult run = runCommandOnFullDisk(WORLD_PROGRAM, {directory + "/code.txt", "-o", directory + "/" + c.output}, 4096);
        EXPECT_EQ(run.status, 0) << c.output;
        const std::size_t size = readFile(directory + "/" + c.output).size();
        EXPECT_GT(size, c.room) << c.output;
    }
}

// The report that cannot be printed fails the run, as in velmora and velmora-preview: the
// message goes to standard error, the exit status is 1. The world was written whole before it.
TEST(WorldProgram, AReportThatCannotBePrintedFailsTheRun) {
    SKIP_ON_WINDOWS("Windows has no /dev/full to stand for a full disk on standard output");
    const std::string directory = freshDirectory("report");
    writeBytes("report/code.txt", {'#', 'e', 'n', 'd', '\n'});
    const RunResult run = runCommand(WORLD_PROGRAM, {"code.txt", "-o", "code.zzt"}, "", "/dev/full", directory);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "ERROR: Could not write to standard output.\n");
    expectMusicWorld(readWorld(readFile(directory + "/code.zzt")), "CODE", "code", "#end\r");
    // A reader that has gone (velmora-world -o FILE | true) is the same failed write, not a
    // silent death by signal; the file is written all the same.
    const std::string piped = directory + "/piped.zzt";
    const RunResult gone = runCommandIntoClosedPipe(WORLD_PROGRAM, {directory + "/code.txt", "-o", piped});
    EXPECT_EQ(gone.status, 1);
    EXPECT_EQ(gone.err, "ERROR: Could not write to standard output.\n");
    expectMusicWorld(readWorld(readFile(piped)), "PIPED", "code", "#end\r");
}

// The README's examples of --loop and --compact: each command as the README gives it, then
// the first block of output after it, which must be what the program prints.
TEST(WorldProgram, TheReadmeShowsTheRealOutputOfLoopAndCompact) {
    const std::string readme = readFile(VELMORA_SOURCE_DIR "/README.md");
    const std::string directory = freshDirectory("readme-loop");
    ASSERT_EQ(runProgram({VELMORA_SOURCE_DIR "/examples/demo.mod", "-c", "1", "-c", "2", "-o", directory + "/demo.txt"}).status, 0);
    ASSERT_EQ(runProgram({VELMORA_SOURCE_DIR "/examples/demo.mod", "-o", directory + "/demo1.txt"}).status, 0);
    const struct {
        const char *command;  // as the README shows it, after "build/default/"
        std::vector<std::string> arguments;
        std::string program;
    } examples[] = {
        {"velmora-world demo.txt --loop -o demo.zzt", {"demo.txt", "--loop", "-o", "demo.zzt"}, WORLD_PROGRAM},
        {"velmora-world demo1.txt --compact -o demo1.zzt", {"demo1.txt", "--compact", "-o", "demo1.zzt"}, WORLD_PROGRAM},
        {"velmora-preview demo-loop.txt --passes 2 -o demo-loop.wav",
         {"demo-loop.txt", "--passes", "2", "-o", "demo-loop.wav"}, VELMORA_PREVIEW_PROGRAM},
        {"velmora-world demo.txt --loop --compact -o demo.zzt", {"demo.txt", "--loop", "--compact", "-o", "demo.zzt"},
         WORLD_PROGRAM},
        {"velmora-world democ.txt --loop --title demo -o democ.zzt",
         {"democ.txt", "--loop", "--title", "demo", "-o", "democ.zzt"}, WORLD_PROGRAM},
    };
    ASSERT_EQ(runCommand(WORLD_PROGRAM, {"demo.txt", "--loop", "-o", "demo-loop.txt"}, "", "", directory).status, 0);
    ASSERT_EQ(runCommand(WORLD_PROGRAM, {"demo.txt", "--compact", "-o", "democ.txt"}, "", "", directory).status, 0);
    for (const auto &example : examples) {
        const std::size_t at = readme.find("    build/default/" + std::string(example.command) + "\n");
        ASSERT_NE(at, std::string::npos) << example.command;
        const std::size_t start = readme.find("```\n", at);
        ASSERT_NE(start, std::string::npos) << example.command;
        const std::size_t end = readme.find("```\n", start + 4);
        ASSERT_NE(end, std::string::npos) << example.command;
        const RunResult run = runCommand(example.program, example.arguments, "", "", directory);
        EXPECT_EQ(run.status, 0) << example.command;
        EXPECT_EQ(readme.substr(start + 4, end - start - 4), run.out) << example.command;
    }
}

TEST(WorldProgram, TheReadmeShowsTheRealOutputOfItsExample) {
    const std::string readme = readFile(VELMORA_SOURCE_DIR "/README.md");
    const std::string lead = "`velmora-world demo.txt -o demo.zzt` prints:\n\n```\n";
    const std::size_t start = readme.find(lead);
    ASSERT_NE(start, std::string::npos);
    const std::size_t end = readme.find("```\n", start + lead.size());
    ASSERT_NE(end, std::string::npos);
    const std::string directory = freshDirectory("readme");
    ASSERT_EQ(runProgram({VELMORA_SOURCE_DIR "/examples/demo.mod", "-c", "1", "-c", "2", "-o", directory + "/demo.txt"}).status, 0);
    const RunResult run = runCommand(WORLD_PROGRAM, {"demo.txt", "-o", "demo.zzt"}, "", "", directory);
    EXPECT_EQ(readme.substr(start + lead.size(), end - start - lead.size()), run.out);
}

// ---- Existing worlds, built here ---------------------------------------------------------------

// The test's own writer of the format: little-endian fields in order.
struct Writer {
    std::string bytes;
    void u8(int value) { bytes += static_cast<char>(value & 0xFF); }
    void i16(int value) {
        u8(value);
        u8(value >> 8);
    }
    // str[capacity]: the length, the text, then storage filled from leftover (zeros past it):
    // what a file saved by ZZT may hold past a string's length.
    void text(const std::string &value, std::size_t capacity, const std::string &leftover = "") {
        u8(static_cast<int>(value.size()));
        bytes += value;
        std::string storage = leftover.substr(0, capacity - value.size());
        storage.resize(capacity - value.size(), '\0');
        bytes += storage;
    }
};

struct FixtureStat {
    int x, y;
    std::string code;       // the bytes after the record
    int codeLength = -999;  // the field; -999: the code's size (a negative value binds)
    int cycle = 3;
    int p1 = 2;
    int p2 = 0;
    int instruction = 0;
    Tile under{0, 0};
    std::string junk;       // 12 bytes for the code pointer and the unused bytes; empty: zeros
};

struct FixtureBoard {
    std::string name;
    std::string nameLeftover;
    std::array<Tile, 1500> tiles{};  // empty, colour 0
    std::vector<FixtureStat> stats;  // stats[0] is the player; its tile is set by the writer
    std::array<int, 4> neighbours{};
    int maxShots = 255, dark = 0, reenter = 0, reenterX = 0, reenterY = 0, timeLimit = 0;
    std::string message, messageLeftover;
    std::string infoUnused;          // 16 bytes; empty: zeros
    std::string tail;                // bytes counted by the length prefix after the last stat
    bool runsOf256 = false;          // runs of 256 tiles written with a count of 0, as ZZT reads them
    int tileSurplus = 0;             // added to the last run's count: a damaged board
    enum class End { AfterStats, AfterTiles, AfterInfo };
    End end = End::AfterStats;       // where the record stops, its length prefix counting it
    int statCountField = -999;       // -999: the stats' number - 1

    void set(int x, int y, Tile tile) { tiles[static_cast<std::size_t>((y - 1) * 60 + x - 1)] = tile; }
    void border() {
        for (int x = 1; x <= 60; ++x) set(x, 1, {22, 0x0E}), set(x, 25, {22, 0x0E});
        for (int y = 1; y <= 25; ++y) set(1, y, {22, 0x0E}), set(60, y, {22, 0x0E});
    }
    void object(int x, int y, Tile tile, FixtureStat stat) {
        stat.x = x;
        stat.y = y;
        set(x, y, tile);
        stats.push_back(stat);
    }
};

FixtureStat withCode(const std::string &code) {
    FixtureStat stat;
    stat.x = stat.y = 0;  // set where it is put
    stat.code = code;
    return stat;
}

FixtureStat playerAt(int x, int y) {
    FixtureStat player = withCode("");
    player.x = x;
    player.y = y;
    player.cycle = 1;
    player.p1 = 0;
    return player;
}

// A board record: the length prefix, then the bytes it counts.
std::string withPrefix(const std::string &bytes) {
    Writer prefix;
    prefix.i16(static_cast<int>(bytes.size()));
    return prefix.bytes + bytes;
}

std::string boardBytes(FixtureBoard board) {
    board.set(board.stats[0].x, board.stats[0].y, {4, 0x1F});
    Writer out;
    out.text(board.name, 50, board.nameLeftover);
    const int longest = board.runsOf256 ? 256 : 255;
    std::size_t lastRun = 0;
    for (std::size_t start = 0; start < 1500;) {
        std::size_t end = start + 1;
        while (end < 1500 && static_cast<int>(end - start) < longest && board.tiles[end] == board.tiles[start]) ++end;
        lastRun = out.bytes.size();
        out.u8(static_cast<int>(end - start));  // 256 is written as 0
        out.u8(board.tiles[start].element);
        out.u8(board.tiles[start].colour);
        start = end;
    }
    out.bytes[lastRun] = static_cast<char>(out.bytes[lastRun] + board.tileSurplus);
    if (board.end == FixtureBoard::End::AfterTiles) return withPrefix(out.bytes);
    out.u8(board.maxShots);
    out.u8(board.dark);
    for (int neighbour : board.neighbours) out.u8(neighbour);
    out.u8(board.reenter);
    out.text(board.message, 58, board.messageLeftover);
    out.u8(board.reenterX);
    out.u8(board.reenterY);
    out.i16(board.timeLimit);
    std::string unused = board.infoUnused;
    unused.resize(16, '\0');
    out.bytes += unused;
    if (board.end == FixtureBoard::End::AfterInfo) return withPrefix(out.bytes);
    out.i16(board.statCountField != -999 ? board.statCountField : static_cast<int>(board.stats.size()) - 1);
    for (const FixtureStat &stat : board.stats) {
        out.u8(stat.x);
        out.u8(stat.y);
        out.i16(0);
        out.i16(0);
        out.i16(stat.cycle);
        out.u8(stat.p1);
        out.u8(stat.p2);
        out.u8(0);
        out.i16(-1);
        out.i16(-1);
        out.u8(stat.under.element);
        out.u8(stat.under.colour);
        std::string junk = stat.junk;
        junk.resize(12, '\0');
        out.bytes += junk.substr(0, 4);  // the code pointer
        out.i16(stat.instruction);
        out.i16(stat.codeLength != -999 ? stat.codeLength : static_cast<int>(stat.code.size()));
        out.bytes += junk.substr(4);     // the unused bytes
        out.bytes += stat.code;
    }
    out.bytes += board.tail;
    return withPrefix(out.bytes);
}

struct FixtureWorld {
    std::vector<FixtureBoard> boards;
    int marker = -1;
    int savedGame = 0;
    int boardCountField = -999;  // -999: the boards' number - 1
    std::string rest;            // after the last board
};

// A header with something in every field and leftovers in the unused bytes and past the
// strings' lengths, then the boards.
std::string worldBytes(const FixtureWorld &world) {
    Writer out;
    out.i16(world.marker);
    out.i16(world.boardCountField != -999 ? world.boardCountField : static_cast<int>(world.boards.size()) - 1);
    out.i16(5);  // ammo
    out.i16(7);  // gems
    for (int key = 0; key < 7; ++key) out.u8(key == 0 || key == 6);
    out.i16(100);     // health
    out.i16(1);       // current board
    out.i16(2);       // torches
    out.i16(30);      // torch ticks
    out.i16(0);       // energizer ticks
    out.i16(0x1234);  // unused
    out.i16(99);      // score
    out.text("GAME", 20, "OLDNAME");
    out.text("DOORS", 20, "XX");
    for (int flag = 1; flag < 10; ++flag) out.text("", 20);
    out.i16(12);  // seconds on the board
    out.i16(34);  // hundredths
    out.u8(world.savedGame);
    for (int k = 265; k < 512; ++k) out.u8(k * 7);  // what the header's unused end may hold
    for (const FixtureBoard &board : world.boards) out.bytes += boardBytes(board);
    return out.bytes + world.rest;
}

// The world of the tests: four boards, the title screen, a board with every kind of record
// and two boards of the same name.
FixtureWorld richWorld() {
    FixtureWorld world;
    FixtureBoard title;
    title.name = "Title screen";
    title.border();
    title.stats = {playerAt(30, 12)};
    title.object(10, 10, {36, 0x0A}, withCode("@title\r#end\r"));

    FixtureBoard boss;
    boss.name = "Boss fight";
    boss.nameLeftover = "Old name of the board";
    boss.border();
    // A one-tile alcove at (45, 2): the wall of row 1 above, walls left and right of it.
    boss.set(44, 2, {22, 0x0E});
    boss.set(46, 2, {22, 0x0E});
    boss.set(10, 20, {53, 'A'});  // a letter in white text
    boss.stats = {playerAt(30, 12)};
    boss.stats[0].junk = "\x11\x22\x33\x44\x55\x66\x77\x88\x99\xAA\xBB\xCC";  // leftovers of memory
    FixtureStat guard = withCode("@guard\r:touch\r#end\r");
    guard.junk = "\x01\x02\x03\x04zzzzzzzz";
    boss.object(20, 20, {36, 0x1C}, guard);
    FixtureStat twin = withCode("");
    twin.codeLength = -1;  // runs the guard's code
    boss.object(21, 20, {36, 0x1C}, twin);
    FixtureStat door = withCode("@door\r#lock\r#end\r");
    door.instruction = 6;
    door.p2 = 1;
    door.cycle = 1;
    boss.object(22, 20, {36, 0x2E}, door);
    boss.neighbours = {2, 3, 0, 0};
    boss.maxShots = 3;
    boss.dark = 1;
    boss.reenter = 1;
    boss.reenterX = 30;
    boss.reenterY = 12;
    boss.timeLimit = 120;
    boss.message = "Welcome";
    boss.messageLeftover = "ZZZZ";
    boss.infoUnused = "0123456789abcdef";
    boss.tail = "\x01\x02\x03";
    boss.runsOf256 = true;

    FixtureBoard cave;
    cave.name = "Cave";
    cave.stats = {playerAt(1, 1)};
    FixtureBoard lowerCave = cave;
    lowerCave.stats = {playerAt(60, 25)};

    world.boards = {title, boss, cave, lowerCave};
    world.rest = "TRAILER";
    return world;
}

// The runs of a board, as triples.
std::vector<std::array<int, 3>> runTriples(const Board &board) {
    std::vector<std::array<int, 3>> runs;
    for (const TileRun &run : board.runs) runs.push_back({run.count, run.tile.element, run.tile.colour});
    return runs;
}

// after is before with the music object added at (x, y) as the last stat, holding code, and
// nothing else changed: the name's and the info's bytes, every stat's bytes, the tail.
void expectObjectAdded(const Board &before, const Board &after, int x, int y, const std::string &code) {
    EXPECT_EQ(after.length, static_cast<int>(after.lengthCounted + after.tail.size())) << "an exact length prefix";
    EXPECT_LE(after.length, 20000);
    EXPECT_EQ(after.bytes.substr(2, 51), before.bytes.substr(2, 51)) << "the name field, leftovers included";
    for (int ty = 1; ty <= 25; ++ty) {
        for (int tx = 1; tx <= 60; ++tx) {
            if (tx == x && ty == y) {
                EXPECT_EQ(before.at(tx, ty).element, 0) << "the object goes on an empty tile";
                EXPECT_EQ(after.at(tx, ty), (Tile{36, 0x0F})) << "an object, white on black";
            } else {
                EXPECT_EQ(after.at(tx, ty), before.at(tx, ty)) << tx << ", " << ty;
            }
        }
    }
    // Only the run that held the tile is written anew: the runs before and after it stay.
    const auto in = runTriples(before);
    const auto out = runTriples(after);
    std::size_t front = 0;
    while (front < in.size() && front < out.size() && in[front] == out[front]) ++front;
    std::size_t back = 0;
    while (back < in.size() - front && back < out.size() - front && in[in.size() - 1 - back] == out[out.size() - 1 - back]) {
        ++back;
    }
    EXPECT_EQ(in.size() - front - back, 1u) << "one run replaced";
    for (std::size_t k = front; k < out.size() - back; ++k) {
        EXPECT_GE(out[k][0], 1);
        EXPECT_LE(out[k][0], 255);
    }
    EXPECT_EQ(after.bytes.substr(after.tilesEnd, 86), before.bytes.substr(before.tilesEnd, 86)) << "the board info";
    ASSERT_EQ(after.statCountField, before.statCountField + 1);
    for (std::size_t k = 0; k < before.stats.size(); ++k) {
        EXPECT_EQ(after.stats[k].bytes, before.stats[k].bytes) << "stat " << k;
    }
    const Stat &object = after.stats.back();
    EXPECT_EQ(object.x, x);
    EXPECT_EQ(object.y, y);
    EXPECT_EQ(object.stepX, 0);
    EXPECT_EQ(object.stepY, 0);
    EXPECT_EQ(object.cycle, 3);   // ZZT's default for a new object
    EXPECT_EQ(object.p1, 0x0E);   // the music note
    EXPECT_EQ(object.p2, 0);
    EXPECT_EQ(object.p3, 0);
    EXPECT_EQ(object.follower, -1);
    EXPECT_EQ(object.leader, -1);
    EXPECT_EQ(object.under, before.at(x, y)) << "the empty tile as it was";
    EXPECT_EQ(object.pointer, 0);
    EXPECT_EQ(object.instruction, 0);
    EXPECT_TRUE(object.unusedZero);
    EXPECT_EQ(object.codeLength, static_cast<int>(code.size()));
    EXPECT_EQ(object.code, code);
    EXPECT_EQ(after.tail, before.tail);
}

// Everything of after but the board number changed is before's, byte for byte.
void expectOtherBytesKept(const World &before, const World &after, std::size_t changed) {
    EXPECT_EQ(after.header, before.header);
    EXPECT_EQ(after.rest, before.rest);
    ASSERT_EQ(after.boards.size(), before.boards.size());
    for (std::size_t k = 0; k < before.boards.size(); ++k) {
        if (k != changed) {
            EXPECT_EQ(after.boards[k].bytes, before.boards[k].bytes) << "board " << k;
        }
    }
}

const std::string SONG_TEXT = "#cycle 4\n#play cdefgab+c\n/i/i/i/i\n";
// The object's code: the name line, then the song, a CR after every line.
const std::string SONG_CODE = "@music\r#cycle 4\r#play cdefgab+c\r/i/i/i/i\r";

TEST(WorldInto, TheWorldComesOutAsItWentInWithTheObjectAdded) {
    const std::string directory = freshDirectory("into");
    writeBytes("into/song.txt", std::vector<std::uint8_t>(SONG_TEXT.begin(), SONG_TEXT.end()));
    const std::string original = worldBytes(richWorld());
    writeBytes("into/game.zzt", std::vector<std::uint8_t>(original.begin(), original.end()));
    const World before = readWorld(original);
    struct Case {
        const char *name;
        std::vector<std::string> options;
        std::size_t board;
        int x, y;
        std::string where;  // how the report gives the place
    };
    const Case cases[] = {
        // The alcove at (45, 2) is the one tile with a single open side: nothing lies beyond it.
        {"a board by number, the tile chosen", {"--board", "1"}, 1, 45, 2,
         ", put at 45,2: an empty tile out of the way of play (--at X,Y puts it elsewhere)."},
        {"by name, at a tile given", {"--board", "Boss fight", "--at", "30,5"}, 1, 30, 5, ", put at 30,5."},
        // On the title screen's bare room every corner has two open sides; (59, 24) is the one
        // farthest from the player at (30, 12): 29 * 29 + 12 * 12 = 985.
        {"the title screen", {"--board", "0"}, 0, 59, 24,
         ", put at 59,24: an empty tile out of the way of play (--at X,Y puts it elsewhere)."},
        // No walls at all: the corners of the board have two open sides, the rest of its edge
        // three. The player stands in the corner (60, 25); of the other three, (1, 1) is the
        // farthest: 59 * 59 + 24 * 24, against 24 * 24 for (60, 1) and 59 * 59 for (1, 25).
        {"a board without walls", {"--board", "3"}, 3, 1, 1,
         ", put at 1,1: an empty tile out of the way of play (--at X,Y puts it elsewhere)."},
    };
    for (const Case &c : cases) {
        std::vector<std::string> arguments = {"song.txt", "--into", "game.zzt", "-o", "out.zzt"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const RunResult run = runCommand(WORLD_PROGRAM, arguments, "", "", directory);
        ASSERT_EQ(run.status, 0) << c.name << ": " << run.out;
        // The header's world name is GAME, which ZZT reloads when P is pressed.
        EXPECT_EQ(run.err, "Warning: the world's stored name is GAME: ZZT started with this world reloads GAME.ZZT "
                           "when P is pressed on its title screen. Rename out.zzt to GAME.ZZT, or save the world once "
                           "in ZZT's editor, which stores the file's name.\n")
            << c.name;
        const World after = readWorld(readFile(directory + "/out.zzt"));
        expectOtherBytesKept(before, after, c.board);
        expectObjectAdded(before.boards[c.board], after.boards[c.board], c.x, c.y, SONG_CODE);
        const Board &board = after.boards[c.board];
        EXPECT_EQ(run.out, "out.zzt: board " + std::to_string(c.board) + " (\"" + board.name + "\") plays 4 lines of code in the object @music" +
                               c.where + "\nBoard size: " + std::to_string(board.length) +
                               " of the 20000 bytes ZZT allows; " + std::to_string(board.stats.size()) +
                               " of 151 stats.\n")
            << c.name;
        EXPECT_EQ(readFile(directory + "/game.zzt"), original) << "the world read is untouched";
    }
}

// Two rooms of 8 by 8 tiles in solid rock, x 2..9 and 11..18, y 2..9, joined only through the
// one-tile gap (10, 5) in the wall between them; a gem in every corner of the rooms, and the
// player at (3, 3). A gem may be picked up, so it is open: every free tile of a room's edge has
// three open sides, the inner ones four, and the gap two, the fewest. The gap is the only way
// from room to room.
FixtureBoard twoRooms() {
    FixtureBoard board;
    board.name = "Two rooms";
    for (Tile &tile : board.tiles) tile = {21, 0x07};
    for (int y = 2; y <= 9; ++y) {
        for (int x = 2; x <= 18; ++x) board.set(x, y, x == 10 ? Tile{21, 0x07} : Tile{0, 0});
    }
    board.set(10, 5, {0, 0});
    for (int x : {2, 9, 11, 18}) {
        for (int y : {2, 9}) board.set(x, y, {7, 0x0D});
    }
    board.stats = {playerAt(3, 3)};
    return board;
}

// A room in a border of yellow normal walls (0x0E), the player at (5, 20), and two one-tile
// alcoves in the top wall: (45, 2) between blue normal walls on dark blue (0x19), which the
// object @guy at (30, 5) changes into empty tiles as it drums, and (15, 2) between dark blue
// ones (0x01), which #change blue does not match: ZZT compares its colour 9 with a wall's
// foreground alone.
FixtureBoard movingWalls() {
    FixtureBoard board;
    board.name = "Walls";
    board.border();
    board.set(44, 2, {22, 0x19});
    board.set(46, 2, {22, 0x19});
    board.set(14, 2, {22, 0x01});
    board.set(16, 2, {22, 0x01});
    board.stats = {playerAt(5, 20)};
    board.object(30, 5, {36, 0x0F},
                 withCode("@guy\r#cycle 1\r#play 0\r# play 1\r#if x then play 2\r'#play 3\r#change blue normal empty\r"
                          "#end\r"));
    return board;
}

TEST(WorldInto, TheChosenTileLeavesEveryWayThroughOpen) {
    const std::string directory = freshDirectory("ways");
    writeBytes("ways/song.txt", std::vector<std::uint8_t>(SONG_TEXT.begin(), SONG_TEXT.end()));
    FixtureBoard drummers = twoRooms();
    drummers.object(4, 4, {36, 0x0F}, withCode("#play c\r"));
    drummers.object(5, 5, {36, 0x0F}, withCode("@drum\r#play 0\r#play 1" + std::string(1, '\0') + "#play 2\r"));
    struct Case {
        const char *name;
        FixtureBoard board;
        int x, y;
        std::string warning;  // about music on the board already
    };
    const Case cases[] = {
        // Not the gap: of the tiles with three open sides, the farthest from the player is
        // (18, 8) in the other room, 15 * 15 + 5 * 5 = 250 away; (17, 9) is 14 * 14 + 6 * 6 = 232.
        {"a one-tile corridor", twoRooms(), 18, 8, ""},
        // Both alcoves have one open side, and (45, 2) is the farther from the player; but its
        // walls open as @guy runs, and (15, 2) stays walled in. @guy's #play lines are its lines
        // 3, 4 and 5, however each reaches the command; line 6 is a comment.
        {"walls that an object changes", movingWalls(), 15, 2,
         "Warning: board 2 (\"Walls\") already plays music: the object @guy at 30,5 with 3 #play lines. ZZT plays "
         "the #play lines of every object through one sound queue, so the two interleave and lines are dropped. Put "
         "the music on another board, or, where that object is the board's old music, replace it with --replace "
         "--name guy.\n"},
        // The objects stand in the first room, open as any tile that is no wall. @drum's second
        // line holds two #play commands, a NUL between them.
        {"two objects that play", drummers, 18, 8,
         "Warning: board 2 (\"Two rooms\") already plays music: the objects at 4,4 with 1 #play line and @drum at "
         "5,5 with 2 #play lines. ZZT plays the #play lines of every object through one sound queue, so they "
         "interleave and lines are dropped. Put the music on another board, or, where one of them is the board's old "
         "music, replace its code with --replace --name NAME.\n"},
    };
    for (const Case &c : cases) {
        FixtureWorld fixture = richWorld();
        fixture.boards[2] = c.board;
        const std::string original = worldBytes(fixture);
        writeBytes("ways/game.zzt", std::vector<std::uint8_t>(original.begin(), original.end()));
        const RunResult run =
            runCommand(WORLD_PROGRAM, {"song.txt", "--into", "game.zzt", "--board", "2", "-o", "out.zzt"}, "", "", directory);
        ASSERT_EQ(run.status, 0) << c.name << ": " << run.out;
        EXPECT_EQ(run.err, c.warning +
                               "Warning: the world's stored name is GAME: ZZT started with this world reloads GAME.ZZT "
                               "when P is pressed on its title screen. Rename out.zzt to GAME.ZZT, or save the world "
                               "once in ZZT's editor, which stores the file's name.\n")
            << c.name;
        const World before = readWorld(original);
        const World after = readWorld(readFile(directory + "/out.zzt"));
        expectOtherBytesKept(before, after, 2);
        expectObjectAdded(before.boards[2], after.boards[2], c.x, c.y, SONG_CODE);
    }
}

// --loop on a board of an existing world: the song's eight notes and four idles loop as in a
// new world (a rest of 24 ticks carries the sound to the fifth turn, on tick 32, which runs
// #restart), behind the name line, which #restart skips as it runs the code from byte 0.
TEST(WorldInto, LoopedMusicGoesIntoTheWorldAsIntoANewOne) {
    const std::string directory = freshDirectory("into-loop");
    writeBytes("into-loop/song.txt", std::vector<std::uint8_t>(SONG_TEXT.begin(), SONG_TEXT.end()));
    const std::string original = worldBytes(richWorld());
    writeBytes("into-loop/game.zzt", std::vector<std::uint8_t>(original.begin(), original.end()));
    const RunResult run = runCommand(
        WORLD_PROGRAM, {"song.txt", "--into", "game.zzt", "--board", "1", "--at", "30,5", "--loop", "-o", "out.zzt"}, "",
        "", directory);
    ASSERT_EQ(run.status, 0) << run.out;
    const std::string loopLine =
        "Loop: each pass lasts 32 ticks at game speed 4; #restart follows 0 more idle moves, and a rest of 24 ticks "
        "ends each pass so that the next one starts on a turn of the object.\n";
    ASSERT_GE(run.out.size(), loopLine.size());
    EXPECT_EQ(run.out.substr(run.out.size() - loopLine.size()), loopLine);
    const World before = readWorld(original);
    const World after = readWorld(readFile(directory + "/out.zzt"));
    expectOtherBytesKept(before, after, 1);
    expectObjectAdded(before.boards[1], after.boards[1], 30, 5,
                      "@music\r#cycle 4\r#play cdefgab+c\r#play hxqx\r/i/i/i/i\r#restart\r");
}

// The lines --boards prints for a world: bytes used are what the length prefix counts, stats
// used the stat count field + 1, and whether an object's code starts "@music" (in any case).
// The column of the name is as wide as "@" and the name.
std::string expectedBoardList(const World &world, const std::vector<bool> &holdsMusic, const std::string &name = "music") {
    std::string list = "board  bytes of 20000  stats of 151  @" + name + "  name\n";
    for (std::size_t k = 0; k < world.boards.size(); ++k) {
        const Board &board = world.boards[k];
        char line[200];
        std::snprintf(line, sizeof line, "%5zu  %14d  %12d  %-*s  %s\n", k, board.length, board.statCountField + 1,
                      static_cast<int>(name.size() + 1), holdsMusic[k] ? "yes" : "no", board.name.c_str());
        list += line;
    }
    return list;
}

TEST(WorldInto, TheBoardsAreListedWithTheRoomLeftOnEach) {
    const std::string directory = freshDirectory("boards");
    FixtureWorld fixture = richWorld();
    // Objects that answer to the name: ZZT reads it in capitals, after spaces, up to the first
    // character that is not a letter, a digit, ":" or "_".
    fixture.boards[2].object(5, 5, {36, 0x0F}, withCode("@ MUSIC\r#end\r"));
    fixture.boards[3].object(5, 5, {36, 0x0F}, withCode("@musical\r#end\r"));  // another name
    // A text tile under a stat whose code starts "@music" is not an object.
    fixture.boards[0].object(5, 5, {53, 'x'}, withCode("@music\r"));
    const std::string bytes = worldBytes(fixture);
    writeBytes("boards/game.zzt", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    const RunResult run = runCommand(WORLD_PROGRAM, {"--boards", "game.zzt"}, "", "", directory);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const World world = readWorld(bytes);
    EXPECT_EQ(run.out, expectedBoardList(world, {false, false, true, false}));

    // Bound code carries the name: the guard's twin on board 1 answers to "guard" too.
    const RunResult guard = runCommand(WORLD_PROGRAM, {"--boards", "game.zzt", "--name", "Guard"}, "", "", directory);
    EXPECT_EQ(guard.status, 0);
    EXPECT_EQ(guard.out, expectedBoardList(world, {false, true, false, false}, "Guard"));
}

// A name whose length byte is above the 50 characters its field holds, as damage leaves it,
// is read as the whole field: "Title screen" and the 38 zeros stored after it. Those NUL bytes
// are shown as "<NUL>", as in the warnings about code, so that neither the list of boards nor a
// message stops at the first of them.
TEST(WorldInto, ANameLongerThanItsFieldIsShownWholeWithItsNulBytes) {
    const std::string directory = freshDirectory("nul-names");
    writeBytes("nul-names/song.txt", std::vector<std::uint8_t>(SONG_TEXT.begin(), SONG_TEXT.end()));
    FixtureWorld fixture = richWorld();
    std::string shown = "Title screen";
    for (int k = 0; k < 38; ++k) shown += "<NUL>";
    const std::size_t nameLength = 512 + 2;  // board 0's name field follows its length prefix
    struct Case {
        const char *name;
        int titleStatCountField;           // -999: as the stats are
        std::vector<std::string> options;  // after "song.txt --into game.zzt"
        int status;
        std::string outStart, outEnd;      // standard output begins and ends so
    };
    const Case cases[] = {
        {"the report", -999, {"--board", "0", "-o", "game.zzt"}, 0,
         "game.zzt: board 0 (\"" + shown + "\") plays 4 lines of code in the object @music, put at ",
         "\nThe world as it was is kept as game.bak.\n"},
        {"a refusal of the tile", -999, {"--board", "0", "--at", "1,1", "-o", "out.zzt"}, 1,
         "ERROR: The tile at 1,1 of board 0 (\"" + shown +
             "\") is not empty: it holds element 22. Nothing was written: name an empty tile with --at X,Y, or leave "
             "--at out.\n",
         ""},
        {"a damaged board", 151, {"--board", "1", "-o", "out.zzt"}, 1,
         "ERROR: game.zzt is damaged: the stat count field of board 0 (\"" + shown +
             "\") is 151, and ZZT holds 1 to 151 stats (a field of 0 to 150). Nothing was written.\n",
         ""},
    };
    for (const Case &c : cases) {
        std::filesystem::remove(directory + "/game.bak");
        fixture.boards[0].statCountField = c.titleStatCountField;
        std::string bytes = worldBytes(fixture);
        bytes[nameLength] = '\xFF';
        writeBytes("nul-names/game.zzt", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        std::vector<std::string> arguments = {"song.txt", "--into", "game.zzt"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const RunResult run = runCommand(WORLD_PROGRAM, arguments, "", "", directory);
        EXPECT_EQ(run.status, c.status) << c.name;
        EXPECT_EQ(run.out.substr(0, c.outStart.size()), c.outStart) << c.name;
        const std::size_t end = std::min(run.out.size(), c.outEnd.size());
        EXPECT_EQ(run.out.substr(run.out.size() - end), c.outEnd) << c.name;
    }

    // The world's name likewise: its field holds "GAME", "OLDNAME" left over and 9 zeros.
    fixture.boards[0].statCountField = -999;
    std::string named = worldBytes(fixture);
    named[29] = '\xFF';
    writeBytes("nul-names/game.zzt", std::vector<std::uint8_t>(named.begin(), named.end()));
    const RunResult warned =
        runCommand(WORLD_PROGRAM, {"song.txt", "--into", "game.zzt", "--board", "1", "-o", "game.zzt"}, "", "", directory);
    EXPECT_EQ(warned.status, 0);
    std::string storedName = "GAMEOLDNAME";
    for (int k = 0; k < 9; ++k) storedName += "<NUL>";
    EXPECT_EQ(warned.err, "Warning: the world's stored name is " + storedName +
                              ": ZZT started with this world reloads " + storedName +
                              ".ZZT when P is pressed on its title screen. Rename game.zzt to " + storedName +
                              ".ZZT, or save the world once in ZZT's editor, which stores the file's name.\n");

    // One line for each of the four boards, board 0's name in full.
    const std::string fine = worldBytes(fixture);
    std::string bytes = fine;
    bytes[nameLength] = '\xFF';
    writeBytes("nul-names/game.zzt", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    std::string expected = expectedBoardList(readWorld(fine), {false, false, false, false});  // the same sizes
    expected.replace(expected.find("Title screen\n"), 12, shown);
    const RunResult list = runCommand(WORLD_PROGRAM, {"--boards", "game.zzt"}, "", "", directory);
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, expected);
}

TEST(WorldInto, EveryRefusalLeavesTheWorldAsItWasAndWritesNothing) {
    const std::string directory = freshDirectory("refusals");
    writeBytes("refusals/song.txt", std::vector<std::uint8_t>(SONG_TEXT.begin(), SONG_TEXT.end()));
    // Code of 20000 bytes, beside which no board has room.
    const std::string large = codeOfStoredSize(20000);
    writeBytes("refusals/large.txt", std::vector<std::uint8_t>(large.begin(), large.end()));
    const FixtureWorld rich = richWorld();
    const std::string richBytes = worldBytes(rich);
    const World read = readWorld(richBytes);
    const std::string list = expectedBoardList(read, {false, false, false, false});
    const std::string boss = "board 1 (\"Boss fight\")";
    const int bossLength = read.boards[1].length;
    const std::string keep = " Nothing was written.";

    struct Case {
        const char *name;
        std::string world;                 // the file's bytes
        std::vector<std::string> options;  // after "song.txt --into game.zzt -o out.zzt"
        std::string message;               // after "ERROR: "
    };
    std::vector<Case> cases;
    FixtureWorld fixture = rich;
    fixture.savedGame = 1;
    cases.push_back({"a saved game", worldBytes(fixture), {"--board", "1"},
                     "game.zzt is a saved game (its saved-game flag is set), not a world to edit: ZZT's editor refuses "
                     "it too. Nothing was written: add the music to the world the game was saved from."});
    const std::string notAWorld =
        "game.zzt is not a ZZT 3.2 world: it does not start with the 512-byte header whose first two bytes are FF "
        "FF." + keep;
    fixture = rich;
    fixture.marker = -2;
    cases.push_back({"a Super ZZT world", worldBytes(fixture), {"--board", "1"}, notAWorld});
    cases.push_back({"text", "#play c\n", {"--board", "1"}, notAWorld});
    cases.push_back({"the header cut short", richBytes.substr(0, 511), {"--board", "1"}, notAWorld});
    fixture = rich;
    fixture.boardCountField = 101;
    cases.push_back({"102 boards", worldBytes(fixture), {"--board", "1"},
                     "game.zzt is not a ZZT 3.2 world: its board count field is 101, and ZZT holds 1 to 101 boards (a "
                     "field of 0 to 100)." + keep});
    // Cut 10 bytes after board 2's length prefix.
    const std::size_t board2 = 512 + read.boards[0].bytes.size() + read.boards[1].bytes.size();
    cases.push_back({"a board past the file's end", richBytes.substr(0, board2 + 12), {"--board", "1"},
                     "game.zzt is damaged: board 2 runs past the end of the file: its length prefix counts " +
                         std::to_string(read.boards[2].length) + " bytes, and only 10 follow." + keep});
    cases.push_back({"a length prefix cut", richBytes.substr(0, board2 + 1), {"--board", "1"},
                     "game.zzt is damaged: the file ends inside the length prefix of board 2." + keep});
    for (int field : {151, -1}) {
        fixture = rich;
        fixture.boards[1].statCountField = field;
        cases.push_back({"a stat count out of range", worldBytes(fixture), {"--board", "0"},
                         "game.zzt is damaged: the stat count field of " + boss + " is " + std::to_string(field) +
                             ", and ZZT holds 1 to 151 stats (a field of 0 to 150)." + keep});
    }
    // The board's length ends with its runs, one tile short of the board.
    fixture = rich;
    fixture.boards[1].tileSurplus = -1;
    fixture.boards[1].end = FixtureBoard::End::AfterTiles;
    cases.push_back({"1499 tiles", worldBytes(fixture), {"--board", "0"},
                     "game.zzt is damaged: the tile runs of " + boss +
                         " do not add up to the 1500 tiles of a board: they reach 1499 within its length." + keep});
    fixture = rich;
    fixture.boards[1].end = FixtureBoard::End::AfterInfo;
    cases.push_back({"a board that ends after its info", worldBytes(fixture), {"--board", "0"},
                     "game.zzt is damaged: " + boss +
                         " ends before its stats, inside the 86 bytes of its board info or the 2 of its stat count "
                         "field." + keep});
    // The last board likewise, where nothing follows in the file.
    fixture = rich;
    fixture.rest.clear();
    fixture.boards[3].end = FixtureBoard::End::AfterInfo;
    cases.push_back({"the last board ends after its info", worldBytes(fixture), {"--board", "0"},
                     "game.zzt is damaged: board 3 (\"Cave\") ends before its stats, inside the 86 bytes of its board "
                     "info or the 2 of its stat count field." + keep});
    fixture = rich;
    fixture.boards[2].stats[0].code = "#end\r";
    fixture.boards[2].stats[0].codeLength = 500;  // more than the board holds
    cases.push_back({"code past the board's end", worldBytes(fixture), {"--board", "0"},
                     "game.zzt is damaged: stat 0 of board 2 (\"Cave\") runs past the board's length." + keep});
    // The twin, stat 2, bound to itself or to the door after it: ZZT takes a bound stat's code
    // from a stat it has read already, so neither has any.
    for (int bound : {2, 3}) {
        fixture = rich;
        fixture.boards[1].stats[2].codeLength = -bound;
        cases.push_back({"a binding to a stat not before it", worldBytes(fixture), {"--board", "0"},
                         "game.zzt is damaged: stat 2 of " + boss + " runs the code of stat " + std::to_string(bound) +
                             ", which does not come before it: ZZT would run whatever its memory holds there." + keep});
    }
    fixture = rich;
    for (Tile &tile : fixture.boards[2].tiles) tile = {22, 0x0E};
    cases.push_back({"no empty tile", worldBytes(fixture), {"--board", "2"},
                     "Board 2 (\"Cave\") has no empty tile for the music object. Nothing was written: make room for "
                     "it, or put the music on another board."});
    fixture = rich;
    for (int k = 1; k <= 150; ++k) fixture.boards[3].object(k % 60 + 1, k / 60 + 5, {36, 0x0F}, withCode("#end\r"));
    cases.push_back({"151 stats already", worldBytes(fixture), {"--board", "3"},
                     "Board 3 (\"Cave\") already holds 151 stats, the player included; ZZT holds at most 151, so the "
                     "music object would be 1 too many. Nothing was written: remove an object or a creature there, or "
                     "put the music on another board."});
    // At (30, 5) the object splits the run of the 58 empty tiles of row 5 in three: 6 bytes more,
    // besides the stat's 33 and the code's 20000 and the 7 of "@music" CR.
    const int oversize = bossLength + 6 + 33 + 20007;
    cases.push_back({"a board too large", richBytes, {"--board", "1", "--at", "30,5"},
                     "The music would make " + boss + " " + std::to_string(oversize) + " bytes, " +
                         std::to_string(oversize - 20000) +
                         " more than the 20000 ZZT holds. Nothing was written: make the code shorter, for instance by "
                         "converting with velmora --fast or one channel only, or put it on a board with more room."});
    cases.push_back({"an ambiguous name", richBytes, {"--board", "Cave"},
                     "game.zzt has 2 boards named \"Cave\"; name the one you mean by its number. Nothing was written. "
                     "The boards are:\n" + list.substr(0, list.size() - 1)});
    cases.push_back({"an unknown name", richBytes, {"--board", "Boss"},
                     "game.zzt has no board named \"Boss\". Nothing was written. The boards are:\n" +
                         list.substr(0, list.size() - 1)});
    cases.push_back({"an unknown number", richBytes, {"--board", "4"},
                     "game.zzt has no board 4. Nothing was written. The boards are:\n" + list.substr(0, list.size() - 1)});
    cases.push_back({"no board named", richBytes, {},
                     "Name the board to put the music on with --board N or --board NAME. Nothing was written. The "
                     "boards of game.zzt are:\n" + list.substr(0, list.size() - 1)});
    fixture = rich;
    fixture.boards[1].object(40, 10, {36, 0x0F}, withCode("@Music\r#end\r"));
    cases.push_back({"an object of that name", worldBytes(fixture), {"--board", "1"},
                     "Board 1 (\"Boss fight\") already holds an object named @music, at 40,10. Nothing was written: "
                     "give --replace to replace its code, or --name NAME for another object."});
    cases.push_back({"a wall at the tile given", richBytes, {"--board", "1", "--at", "44,2"},
                     "The tile at 44,2 of " + boss +
                         " is not empty: it holds element 22. Nothing was written: name an empty tile with --at X,Y, "
                         "or leave --at out."});
    cases.push_back({"a stat at the tile given", richBytes, {"--board", "2", "--at", "1,1"},
                     "The tile at 1,1 of board 2 (\"Cave\") is not empty: it holds element 4. Nothing was written: "
                     "name an empty tile with --at X,Y, or leave --at out."});
    // An empty tile can carry a stat (a creature's record left on it, as other editors leave
    // them): a second stat there would share its tile.
    fixture = rich;
    fixture.boards[2].object(30, 5, {0, 0}, withCode(""));
    cases.push_back({"a stat on an empty tile given", worldBytes(fixture), {"--board", "2", "--at", "30,5"},
                     "The tile at 30,5 of board 2 (\"Cave\") is not empty: it holds element 0 and a stat stands on "
                     "it. Nothing was written: name an empty tile with --at X,Y, or leave --at out."});
    cases.push_back({"code that another object runs too", richBytes, {"--board", "1", "--name", "guard", "--replace"},
                     "Board 1 (\"Boss fight\") holds 2 objects that run the code of @guard (bound with #bind); "
                     "replacing it would change them all." + keep});
    // A scroll bound to the music object's code (stat 4), as ZZT stores a #bind: no object, and
    // it runs the code all the same when touched.
    fixture = rich;
    fixture.boards[1].object(40, 10, {36, 0x0F}, withCode("@music\r#end\r"));
    FixtureStat scroll = withCode("");
    scroll.codeLength = -4;
    fixture.boards[1].object(41, 10, {10, 0x0F}, scroll);
    cases.push_back({"code that a scroll runs too", worldBytes(fixture), {"--board", "1", "--replace"},
                     "Board 1 (\"Boss fight\") holds 2 stats that run the code of @music (bound with #bind), 1 of them "
                     "an object; replacing it would change them all." + keep});
    // A third object that shares the code, as ZZT stores it: bound to the highest earlier stat
    // with that code, the twin (stat 2), which is itself bound to the guard.
    fixture = rich;
    FixtureStat third = withCode("");
    third.codeLength = -2;
    fixture.boards[1].object(23, 20, {36, 0x1C}, third);
    cases.push_back({"code that two other objects run too", worldBytes(fixture), {"--board", "1", "--name", "guard", "--replace"},
                     "Board 1 (\"Boss fight\") holds 3 objects that run the code of @guard (bound with #bind); "
                     "replacing it would change them all." + keep});

    for (const Case &c : cases) {
        writeBytes("refusals/game.zzt", std::vector<std::uint8_t>(c.world.begin(), c.world.end()));
        std::vector<std::string> arguments = {std::string(c.name) == "a board too large" ? "large.txt" : "song.txt",
                                              "--into", "game.zzt", "-o", "out.zzt"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const std::vector<std::string> before = filesIn(directory);
        const RunResult run = runCommand(WORLD_PROGRAM, arguments, "", "", directory);
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(run.out, "ERROR: " + c.message + "\n") << c.name;
        EXPECT_EQ(run.err, "") << c.name;
        EXPECT_EQ(filesIn(directory), before) << c.name;
        EXPECT_EQ(readFile(directory + "/game.zzt"), c.world) << c.name;
        // Named as the output too, the world is not touched and no backup is made.
        arguments[4] = "game.zzt";
        const RunResult over = runCommand(WORLD_PROGRAM, arguments, "", "", directory);
        EXPECT_EQ(over.status, 1) << c.name;
        EXPECT_EQ(filesIn(directory), before) << c.name;
        EXPECT_EQ(readFile(directory + "/game.zzt"), c.world) << c.name;
    }
    const RunResult missing = runCommand(WORLD_PROGRAM, {"song.txt", "--into", "missing.zzt", "-o", "out.zzt", "--board", "1"},
                                         "", "", directory);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "ERROR: Could not read the world file missing.zzt.\n");
}

TEST(WorldInto, ReplacingKeepsTheObjectAndChangesOnlyItsCode) {
    const std::string directory = freshDirectory("replace");
    writeBytes("replace/song.txt", std::vector<std::uint8_t>(SONG_TEXT.begin(), SONG_TEXT.end()));
    FixtureWorld fixture = richWorld();
    FixtureStat music = withCode("@music\r#play c\r#end\r");
    music.cycle = 2;
    music.p1 = 0x0D;  // a single note
    music.instruction = 7;
    music.junk = "\x0A\x0B\x0C\x0Dunused!!";
    fixture.boards[1].object(40, 10, {36, 0x3C}, music);
    const std::string original = worldBytes(fixture);
    writeBytes("replace/game.zzt", std::vector<std::uint8_t>(original.begin(), original.end()));
    const World before = readWorld(original);

    const RunResult run =
        runCommand(WORLD_PROGRAM, {"song.txt", "--into", "game.zzt", "--board", "1", "--replace", "-o", "game.zzt"}, "",
                   "", directory);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.err, "");
    const std::string replaced = readFile(directory + "/game.zzt");
    const World after = readWorld(replaced);
    expectOtherBytesKept(before, after, 1);
    const Board &in = before.boards[1];
    const Board &out = after.boards[1];
    EXPECT_EQ(out.bytes.substr(2, out.tilesEnd - 2 + 86 + 2), in.bytes.substr(2, in.tilesEnd - 2 + 86 + 2))
        << "the name, every tile run, the info and the stat count as they were";
    ASSERT_EQ(out.stats.size(), in.stats.size());
    for (std::size_t k = 0; k + 1 < in.stats.size(); ++k) EXPECT_EQ(out.stats[k].bytes, in.stats[k].bytes) << k;
    const Stat &object = out.stats.back();
    // Offsets 0 to 20 hold the place, the steps, the cycle, the character and the rest up to
    // the code pointer; 21 the instruction and 23 the code length; 25 to 32 are unused.
    EXPECT_EQ(object.bytes.substr(0, 21), in.stats.back().bytes.substr(0, 21));
    EXPECT_EQ(object.bytes.substr(25, 8), in.stats.back().bytes.substr(25, 8));
    EXPECT_EQ(object.instruction, 0) << "the new code starts at its first line";
    EXPECT_EQ(object.codeLength, static_cast<int>(SONG_CODE.size()));
    EXPECT_EQ(object.code, SONG_CODE);
    // The old code, "@music" CR "#play c" CR "#end" CR, was 7 + 8 + 5 = 20 bytes.
    EXPECT_EQ(out.length, in.length - 20 + static_cast<int>(SONG_CODE.size()));
    EXPECT_EQ(run.out, "game.zzt: board 1 (\"Boss fight\") plays 4 lines of code in the object @music at 40,10, whose "
                       "code was replaced (its tile, colour, character and cycle kept).\nBoard size: " +
                           std::to_string(out.length) + " of the 20000 bytes ZZT allows; 5 of 151 stats.\nThe world as it "
                           "was is kept as game.bak.\n");
    EXPECT_EQ(readFile(directory + "/game.bak"), original);

    // Converted again with the same code, the world stays as it is, and so does its backup.
    const RunResult again =
        runCommand(WORLD_PROGRAM, {"song.txt", "--into", "game.zzt", "--board", "1", "--replace", "-o", "game.zzt"}, "",
                   "", directory);
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(readFile(directory + "/game.zzt"), replaced);
    EXPECT_EQ(readFile(directory + "/game.bak"), replaced);
    // Without --replace an object of that name is a refusal; with it and none there, the object
    // is added.
    EXPECT_EQ(runCommand(WORLD_PROGRAM, {"song.txt", "--into", "game.zzt", "--board", "1", "-o", "x.zzt"}, "", "", directory)
                  .status,
              1);
    const RunResult added = runCommand(
        WORLD_PROGRAM, {"song.txt", "--into", "game.zzt", "--board", "2", "--replace", "-o", "added.zzt"}, "", "", directory);
    EXPECT_EQ(added.status, 0);
    EXPECT_EQ(readWorld(readFile(directory + "/added.zzt")).boards[2].stats.size(), 2u);
}

TEST(WorldInto, TheWorldNamedAsTheOutputIsKeptAsABackupFirst) {
    const std::string directory = freshDirectory("backup");
    writeBytes("backup/song.txt", std::vector<std::uint8_t>(SONG_TEXT.begin(), SONG_TEXT.end()));
    const std::string original = worldBytes(richWorld());
    struct Case {
        const char *world;
        const char *backup;  // NAME.BAK, the extension in the world's own case
    };
    const Case cases[] = {{"game.zzt", "game.bak"}, {"GAME.ZZT", "GAME.BAK"}};
    for (const Case &c : cases) {
        std::filesystem::remove_all(directory + "/sub");
        std::filesystem::create_directories(directory + "/sub");
        writeBytes(std::string("backup/sub/") + c.world, std::vector<std::uint8_t>(original.begin(), original.end()));
        writeBytes(std::string("backup/sub/") + c.backup, {'o', 'l', 'd'});  // an older backup gives way
        const RunResult run =
            runCommand(WORLD_PROGRAM, {"../song.txt", "--into", c.world, "--board", "2", "-o", c.world}, "", "",
                       directory + "/sub");
        ASSERT_EQ(run.status, 0) << c.world;
        EXPECT_EQ(run.out.substr(run.out.rfind("The world")), std::string("The world as it was is kept as ") + c.backup + ".\n");
        EXPECT_EQ(readFile(directory + "/sub/" + c.backup), original) << c.world;
        const World before = readWorld(original);
        const World after = readWorld(readFile(directory + "/sub/" + c.world));
        expectOtherBytesKept(before, after, 2);
        // The bare board: no walls, the player at (1, 1); the corner farthest from it is (60, 25).
        expectObjectAdded(before.boards[2], after.boards[2], 60, 25, SONG_CODE);
        EXPECT_EQ(filesIn(directory + "/sub").size(), 2u) << "the world and its backup, nothing else";
    }
}

TEST(WorldInto, AFullDiskLeavesTheWorldUntouched) {
    SKIP_ON_WINDOWS("Windows has no limit on the size of the files a program writes (as RLIMIT_FSIZE) to "
                    "stand for a full disk");
    const std::string directory = freshDirectory("into-full");
    writeBytes("into-full/song.txt", std::vector<std::uint8_t>(SONG_TEXT.begin(), SONG_TEXT.end()));
    const std::string original = worldBytes(richWorld());
    const std::string world = directory + "/game.zzt";
    const std::string backup = directory + "/game.bak";
    // The result is the world and some 80 bytes more: the stat's 33, the code's 40, a run or two.
    struct Case {
        const char *name;
        std::size_t room;
        std::string message;
        bool backupMade;
    };
    const Case cases[] = {
        {"the backup fails", original.size() - 10,
         "ERROR: Could not write the backup " + backup + " (is the disk full?); nothing was written.\n", false},
        {"the backup is made, the world fails", original.size() + 10,
         "ERROR: Could not write the output file " + world + " (is the disk full?); nothing was written.\n", true},
    };
    for (const Case &c : cases) {
        std::filesystem::remove(backup);
        writeBytes("into-full/game.zzt", std::vector<std::uint8_t>(original.begin(), original.end()));
        const RunResult run = runCommandOnFullDisk(
            WORLD_PROGRAM, {directory + "/song.txt", "--into", world, "--board", "1", "-o", world}, c.room);
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(run.out, c.message) << c.name;
        EXPECT_EQ(readFile(world), original) << c.name;
        EXPECT_EQ(fileExists(backup), c.backupMade) << c.name;
        if (c.backupMade) {
            EXPECT_EQ(readFile(backup), original) << c.name;
        }
        const std::vector<std::string> expected = c.backupMade ? std::vector<std::string>{"game.bak", "game.zzt", "song.txt"}
                                                               : std::vector<std::string>{"game.zzt", "song.txt"};
        std::vector<std::string> files = filesIn(directory);
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, expected) << c.name << ": nothing half written is left";
    }
    // With room enough the same run succeeds.
    const RunResult run = runCommandOnFullDisk(
        WORLD_PROGRAM, {directory + "/song.txt", "--into", world, "--board", "1", "-o", world}, original.size() + 200);
    EXPECT_EQ(run.status, 0);
    EXPECT_GT(readFile(world).size(), original.size() + 10);
}

TEST(WorldInto, TheObjectIsNamedByItsFirstLine) {
    const std::string directory = freshDirectory("named");
    const std::string original = worldBytes(richWorld());
    writeBytes("named/game.zzt", std::vector<std::uint8_t>(original.begin(), original.end()));
    struct Case {
        const char *name;
        std::string text;
        std::vector<std::string> options;
        std::string code;  // as the object stores it
    };
    const Case cases[] = {
        {"music by default", "#end\n", {}, "@music\r#end\r"},
        {"another name", "#end\n", {"--name", "Theme_2"}, "@Theme_2\r#end\r"},
        // A name of the code's own would hide the one --replace looks for.
        {"the code's own name gives way", "@tune\n#end\n", {}, "@music\r#end\r"},
        {"a name later on stays", "#end\n@tune\n", {}, "@music\r#end\r@tune\r"},
    };
    for (const Case &c : cases) {
        writeBytes("named/code.txt", std::vector<std::uint8_t>(c.text.begin(), c.text.end()));
        std::vector<std::string> arguments = {"code.txt", "--into", "game.zzt", "--board", "2", "-o", "game.zzt"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const RunResult run = runCommand(WORLD_PROGRAM, arguments, "", "", directory);
        ASSERT_EQ(run.status, 0) << c.name << ": " << run.out;
        const World after = readWorld(readFile(directory + "/game.zzt"));
        EXPECT_EQ(after.boards[2].stats.back().code, c.code) << c.name;
        writeBytes("named/game.zzt", std::vector<std::uint8_t>(original.begin(), original.end()));
    }
}

// ZZT's board reader fills the 1500 tiles and drops what is left of the last run's count, so a
// world whose last run counts past the board's end opens in ZZT, and velmora-world reads it so.
// The cave, board 2, is the player at (1, 1) and 1499 empty tiles: runs of 1, 5 * 255 and 224,
// the last raised to 255, which reaches tile 1 + 1275 + 255 = 1531.
TEST(WorldInto, ALastRunPastTheBoardsEndIsReadAsZztReadsIt) {
    const std::string directory = freshDirectory("long-run");
    writeBytes("long-run/song.txt", std::vector<std::uint8_t>(SONG_TEXT.begin(), SONG_TEXT.end()));
    FixtureWorld fixture = richWorld();
    fixture.boards[2].tileSurplus = 31;
    const std::string original = worldBytes(fixture);
    writeBytes("long-run/game.zzt", std::vector<std::uint8_t>(original.begin(), original.end()));
    const World before = readWorld(original);
    ASSERT_EQ(runTriples(before.boards[2]).back(), (std::array<int, 3>{255, 0, 0}));

    const RunResult list = runCommand(WORLD_PROGRAM, {"--boards", "game.zzt"}, "", "", directory);
    EXPECT_EQ(list.status, 0) << list.out;
    EXPECT_EQ(list.out, expectedBoardList(before, {false, false, false, false}));

    struct Case {
        const char *name;
        std::vector<std::string> options;
        int x, y;
        std::vector<std::array<int, 3>> lastRuns;  // the board's runs from the one before the last
        int tiles;                                 // the runs' counts added up
    };
    const Case cases[] = {
        // (2, 1) is tile 1, in the first run of 255: the last run stays as it was read.
        {"a tile before it", {"--at", "2,1"}, 2, 1, {{255, 0, 0}, {255, 0, 0}}, 1531},
        // The corner farthest from the player, (60, 25), is tile 1499, in the last run, which
        // starts at tile 1276: it becomes 223 empty tiles and the object, up to the board's end.
        {"a tile in it", {}, 60, 25, {{223, 0, 0}, {1, 36, 0x0F}}, 1500},
    };
    for (const Case &c : cases) {
        std::vector<std::string> arguments = {"song.txt", "--into", "game.zzt", "--board", "2", "-o", "out.zzt"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const RunResult run = runCommand(WORLD_PROGRAM, arguments, "", "", directory);
        ASSERT_EQ(run.status, 0) << c.name << ": " << run.out;
        const World after = readWorld(readFile(directory + "/out.zzt"));
        expectOtherBytesKept(before, after, 2);
        expectObjectAdded(before.boards[2], after.boards[2], c.x, c.y, SONG_CODE);
        const auto runs = runTriples(after.boards[2]);
        ASSERT_GE(runs.size(), 2u) << c.name;
        EXPECT_EQ((std::vector<std::array<int, 3>>(runs.end() - 2, runs.end())), c.lastRuns) << c.name;
        int tiles = 0;
        for (const auto &run : runs) tiles += run[0];
        EXPECT_EQ(tiles, c.tiles) << c.name;
    }
}

}  // namespace

// Standard input that never ends (a device such as /dev/zero) fills memory before it ends:
// both programs that read code say they could not read it, with status 1 and no file, instead
// of ending on an exception. 512 MiB of address space is room for either program but not for
// what /dev/zero gives.
TEST(WorldProgram, StandardInputThatNeverEndsIsNotRead) {
    SKIP_ON_WINDOWS("the memory limit is set through POSIX's setrlimit, and Windows has no /dev/zero");
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#endif
    const std::string directory = freshDirectory("endless-input");
    struct Case {
        const char *program;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {VELMORA_WORLD_PROGRAM, {"-", "-o", directory + "/song.zzt"}},
        {VELMORA_PREVIEW_PROGRAM, {"-", "-o", directory + "/song.wav"}},
    };
    for (const Case &c : cases) {
        const RunResult run = runCommandInMemory(c.program, c.arguments, "/dev/zero", std::size_t{512} << 20);
        EXPECT_EQ(run.status, 1) << c.program << "\n" << run.err;
        EXPECT_EQ(run.out, "ERROR: Could not read standard input.\n") << c.program;
        EXPECT_FALSE(fileExists(c.arguments.back())) << c.program;
    }
}
