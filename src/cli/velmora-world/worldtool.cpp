#include "cli/velmora-world/worldtool.hpp"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "cli/common/ending.hpp"
#include "lib/base/outputfile.hpp"
#include "lib/world/compactcode.hpp"
#include "lib/world/intoworld.hpp"
#include "lib/world/musicloop.hpp"
#include "lib/zzt/oopreader.hpp"
#include "lib/zzt/ooptext.hpp"
#include "lib/zzt/playcode.hpp"

namespace world {

namespace {

const char *const USAGE_TEXT =
    "velmora-world - Puts ZZT-OOP code into a ZZT world or board file\n"
    "Usage: velmora-world code.txt -o FILE [--title TEXT] [--loop] [--compact]\n"
    "       velmora-world code.txt --into WORLD.zzt --board N|NAME -o FILE.zzt [options]\n"
    "       velmora-world --boards WORLD.zzt [--name NAME]\n"
    "The code is ZZT-OOP text, as velmora -o writes it; - reads standard input.\n"
    "Options:\n"
    "  -o FILE         Write a world that plays the code on its title screen\n"
    "                  (FILE.zzt), a board to import in ZZT's editor (FILE.brd),\n"
    "                  or the code itself as text, as --loop leaves it (FILE.txt).\n"
    "  --title TEXT    The board's name, also shown as text on it. Default: the\n"
    "                  code file's name. At most 50 characters.\n"
    "  --into WORLD    Add the code to a board of this ZZT world instead, as one\n"
    "                  more object; everything else stays as it was. -o may name\n"
    "                  WORLD itself: the world as it was is kept as NAME.BAK.\n"
    "  --board N|NAME  The board: its number as --boards lists it (0 is the title\n"
    "                  screen) or its exact name.\n"
    "  --at X,Y        The empty tile for the object (1..60, 1..25). Default: an\n"
    "                  empty tile out of the way of play.\n"
    "  --name NAME     The object's name, its first line @NAME. Default: music.\n"
    "  --replace       Replace the code of the object of that name on the board,\n"
    "                  keeping its tile, colour, character and cycle.\n"
    "  --loop          Make the music repeat for as long as the board is active,\n"
    "                  with no gap at game speed 4.\n"
    "  --compact       Rewrite the code into fewer bytes that ZZT plays the same.\n"
    "  --boards WORLD  List the world's boards: bytes and stats used, and whether\n"
    "                  each holds an object of the name.\n"
    "  --help          Print this page.\n";

// ZZT's editor shows this many characters of a line; longer ones are hard to edit there.
constexpr std::size_t EDITOR_LINE_WIDTH = 42;
// ...and cuts a line longer than this when the object is opened.
constexpr std::size_t EDITOR_LINE_LIMIT = 50;
// The most characters of a file name ZZT can open, before the extension.
constexpr std::size_t DOS_NAME_LIMIT = 8;

constexpr std::uint8_t BORDER_COLOUR = 0x0E;  // yellow, as on ZZT's fresh board
constexpr std::uint8_t PLAYER_COLOUR = 0x1F;  // ZZT's player: white on blue
constexpr std::uint8_t OBJECT_COLOUR = 0x0F;  // bright white on black
constexpr std::uint8_t DOUBLE_NOTE = 0x0E;    // the music note character of code page 437
constexpr std::int16_t OBJECT_CYCLE = 3;      // ZZT's default for a new object; the code sets its own

bool same(const char *argument, const char *option) { return std::strcmp(argument, option) == 0; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool dosCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

std::string lowerExtension(const std::string &path) {
    std::string extension = std::filesystem::path(path).extension().string();
    for (char &c : extension) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return extension;
}

// Everything a run holds, in one place, so that a failure can free it all before the process
// ends (a memory checker then finds nothing left) and remove a file half written.
struct RunState {
    Settings settings;
    std::string text;
    std::vector<std::string> lines;
    std::string code;  // the lines as an object stores them
    std::string title;
    std::string given;      // the code as read, as stored
    std::string looped;     // what --loop did, as the report says it
    std::string compacted;  // what --compact did, as the report says it
    zzt::Board board;
    std::vector<std::uint8_t> bytes;
    OutputFile output;
    // An existing world: its bytes as read, the world they hold, and the copy kept of it.
    std::vector<std::uint8_t> worldBytes;
    zzt::StoredWorld world;
    OutputFile backup;
    bool backupWanted = false;  // -o names the world itself
    std::string backupPath;
    std::string report;
};
std::unique_ptr<RunState> state;

// The message of a failure, built before fail() so that no temporary outlives it.
std::string failureMessage;

void releaseRun() {
    state.reset();  // the output file's destructor discards it
    std::string().swap(failureMessage);
}

[[noreturn]] void fail() { error(failureMessage.c_str()); }

void warn(const std::string &message) { std::fprintf(stderr, "Warning: %s\n", message.c_str()); }

// Refuses code that ZZT cannot run as written: a #play, however ZZT reaches it, that it would
// play only in part. Nothing has been written yet.
void refuseUnreadablePlays(const std::string &code) {
    zzt::CutPlay cut;
    if (!zzt::firstCutPlay(code, cut)) return;
    failureMessage = "Line " + std::to_string(cut.line);
    switch (cut.fit) {
        case zzt::PlayLineFit::NotPlay:
        case zzt::PlayLineFit::Whole: return;
        case zzt::PlayLineFit::TooLong:
            failureMessage += " is a #play line of " + std::to_string(cut.textLength) +
                             " characters after the command word; ZZT reads only " +
                             std::to_string(zzt::PLAY_TEXT_LIMIT) + " of them.";
            break;
        case zzt::PlayLineFit::TooManyEvents:
            failureMessage += " is a #play line of more than " + std::to_string(zzt::PLAY_EVENT_LIMIT) +
                             " notes, rests and drums; ZZT keeps the first " + std::to_string(zzt::PLAY_EVENT_LIMIT) +
                             " and the code of the next without its duration, which puts the line queued after "
                             "it out of step.";
            break;
    }
    failureMessage += " Nothing was written: split the line into shorter #play lines.";
    fail();
}

// The bytes that --compact would take off the code, with --loop if it is given; 0 when it is
// given already, takes nothing off or refuses the code.
std::size_t compactSaving(const RunState &run) {
    if (run.settings.compact) return 0;
    const CompactedCode compacted = compactCode(run.given, run.settings.loop);
    if (!compacted.made) return 0;
    std::string after = compacted.code;
    if (run.settings.loop) {
        const LoopedCode looped = loopCode(after);
        if (!looped.made) return 0;
        after = looped.code;
    }
    return after.size() < run.code.size() ? run.code.size() - after.size() : 0;
}

// The advice that ends the refusal of a board too large, when --compact makes it fit.
std::string compactAdvice(const RunState &run, std::size_t size) {
    const std::size_t saving = compactSaving(run);
    if (saving == 0 || size - saving > zzt::BOARD_LIMIT) return "";
    return " With --compact the code takes " + std::to_string(saving) + " bytes fewer and the board " +
           std::to_string(size - saving) + ": it fits.";
}

void refuseOversizedBoard(const RunState &run) {
    const std::size_t size = zzt::recordSize(run.board);
    if (size > zzt::BOARD_LIMIT) {
        failureMessage = "The board would be " + std::to_string(size) + " bytes; ZZT holds at most " +
                         std::to_string(zzt::BOARD_LIMIT) +
                         " bytes of a board. Nothing was written: make the code shorter, for instance by "
                         "converting with velmora --fast or one channel only." +
                         compactAdvice(run, size);
        fail();
    }
}

// Lines that ZZT keeps but the author should know about: the first of each kind, in the order
// of their lines. Text is found as ZZT reads the code, also where it follows a NUL byte or a
// move on its line.
void warnAboutLines(const std::vector<std::string> &lines, const std::string &code) {
    std::size_t longLine = 0;  // 0: none
    std::string longWarning;
    for (std::size_t number = 1; number <= lines.size() && longLine == 0; ++number) {
        const std::string &line = lines[number - 1];
        if (line.size() <= EDITOR_LINE_WIDTH) continue;
        longLine = number;
        longWarning = "line " + std::to_string(number) + " is " + std::to_string(line.size()) +
                      " characters long (the first such line). It is kept whole, but ZZT's editor shows only " +
                      std::to_string(EDITOR_LINE_WIDTH) + " characters of a line and cuts lines longer than " +
                      std::to_string(EDITOR_LINE_LIMIT) + " when the object is opened.";
    }
    std::size_t textLine = 0;
    std::string textWarning;
    for (const zzt::PlacedStatement &placed : zzt::codeStatements(code)) {
        if (placed.statement.kind != zzt::LineKind::Text) continue;
        textLine = std::size_t(placed.line);
        const std::string number = std::to_string(placed.line);
        const std::string line = "\"" + zzt::visibleText(zzt::codeLine(code, placed.lineStart)) + "\"";
        if (placed.statement.start == placed.lineStart) {
            textWarning = "line " + number + " is text that ZZT shows as a message: " + line +
                          " (the first such line). If this is velmora's screen output, write the code alone with "
                          "velmora ... -o FILE.";
        } else {
            textWarning = "line " + number + " holds text that ZZT shows as a message after " +
                          (zzt::afterNul(code, placed) ? "a NUL byte, which ends a line for ZZT: " : "a move: ") +
                          line + " (the first such line).";
        }
        break;
    }
    const bool textFirst = textLine != 0 && (longLine == 0 || textLine < longLine);
    if (textFirst) warn(textWarning);
    if (longLine != 0) warn(longWarning);
    if (textLine != 0 && !textFirst) warn(textWarning);
}

void refuseObstacle(const std::string &path) {
    failureMessage = obstacleMessage(path);
    if (!failureMessage.empty()) fail();
}

// A file in the way (a directory, a read-only file, one another program has open) is named
// with its cause, before anything is written and again if replacing the file fails; any other
// failed write is a full disk. what names the file in messages: "output file", or "backup".
void writeOutput(OutputFile &output, const std::string &path, const std::vector<std::uint8_t> &bytes,
                 const char *what = "output file") {
    refuseObstacle(path);
    if (!output.open(path)) {
        failureMessage = std::string("Could not create the ") + what + " " + path + ".";
        fail();
    }
    output.write(bytes.data(), bytes.size());
    if (!output.commit()) {
        refuseObstacle(path);
        failureMessage = std::string("Could not write the ") + what + " " + path + " (is the disk full?); nothing was written.";
        fail();
    }
}

// The code rewritten into fewer bytes, and in report the line that says how many.
std::string compactedCode(const std::string &code, bool loop, std::string &report) {
    std::string result;
    {
        // Freed before a failure ends the process.
        CompactedCode compacted = compactCode(code, loop);
        if (!compacted.made) {
            failureMessage = compacted.refusal + " Nothing was written.";
        } else {
            const std::size_t before = code.size();
            const std::size_t after = compacted.code.size();
            report = after < before ? "Compact: the code takes " + std::to_string(after) + " bytes instead of " +
                                          std::to_string(before) + ", " +
                                          std::to_string((before - after) * 100 / before) +
                                          " % fewer, and plays the same.\n"
                                    : "Compact: nothing smaller plays the same; the code is kept as it was.\n";
            result.swap(compacted.code);
        }
    }
    if (!failureMessage.empty()) fail();
    return result;
}

// The code made to loop, and in report the line that says how.
std::string loopedCode(const std::string &code, std::string &report) {
    std::string result;
    {
        // Freed before a failure ends the process.
        LoopedCode looped = loopCode(code);
        if (!looped.made) {
            failureMessage = looped.refusal + " Nothing was written.";
        } else {
            report = "Loop: each pass lasts " + std::to_string(looped.passTicks) +
                     " ticks at game speed 4; #restart follows " + std::to_string(looped.idles) +
                     (looped.idles == 1 ? " more idle move" : " more idle moves");
            if (looped.restTicks > 0) {
                report += ", and a rest of " + std::to_string(looped.restTicks) +
                          (looped.restTicks == 1 ? " tick" : " ticks") +
                          " ends each pass so that the next one starts on a turn of the object";
            }
            report += ".\n";
            result.swap(looped.code);
        }
    }
    if (!failureMessage.empty()) fail();
    return result;
}

// The code as a text file of this system, as velmora writes it.
std::vector<std::uint8_t> codeText(const std::vector<std::string> &lines) {
#ifdef _WIN32
    const std::string lineEnd = "\r\n";
#else
    const std::string lineEnd = "\n";
#endif
    std::vector<std::uint8_t> bytes;
    for (const std::string &line : lines) {
        bytes.insert(bytes.end(), line.begin(), line.end());
        bytes.insert(bytes.end(), lineEnd.begin(), lineEnd.end());
    }
    return bytes;
}

// "X,Y" with X 1..60 and Y 1..25, in decimal digits.
bool parseTile(const std::string &text, int &x, int &y) {
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    const std::string parts[] = {text.substr(0, comma), text.substr(comma + 1)};
    int values[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        if (parts[k].empty() || parts[k].size() > 2) return false;
        for (char c : parts[k]) {
            if (c < '0' || c > '9') return false;
            values[k] = values[k] * 10 + (c - '0');
        }
    }
    x = values[0];
    y = values[1];
    return x >= 1 && x <= zzt::BOARD_WIDTH && y >= 1 && y <= zzt::BOARD_HEIGHT;
}

// The steps on an existing world below give a refusal as false, with failureMessage set, so
// that their own locals are gone before the run ends in fail().

// Reads the world of --into or --boards, refusing one that cannot be read or is a saved game.
bool readWorld(RunState &run) {
    const std::string &path = run.settings.world;
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored) || !zzt::readTextFile(path, run.text)) {
        failureMessage = "Could not read the world file " + path + ".";
        return false;
    }
    run.worldBytes.assign(run.text.begin(), run.text.end());
    std::string().swap(run.text);
    const zzt::WorldReading reading = zzt::readStoredWorld(run.worldBytes, run.world);
    if (reading.problem != zzt::WorldProblem::None) {
        failureMessage = readingRefusal(path, reading);
        return false;
    }
    if (run.world.savedGame()) {
        failureMessage = path + " is a saved game (its saved-game flag is set), not a world to edit: ZZT's editor "
                                "refuses it too. Nothing was written: add the music to the world the game was saved "
                                "from.";
        return false;
    }
    return true;
}

// Whether the two paths name one file: another spelling of its path, another case of it on
// Windows, a hard link. A path where no file stands is no file that a run reads.
bool sameFile(const std::string &path, const std::string &input) {
    std::error_code different;
    return input != "-" && std::filesystem::equivalent(path, input, different);
}

// The name under which the world that -o replaces is kept: NAME.BAK beside it, the extension
// in the case of the world's own.
std::string backupPath(const std::string &path) {
    const std::string extension = std::filesystem::path(path).extension().string();
    const bool lower = extension.size() > 1 && extension[1] >= 'a' && extension[1] <= 'z';
    return std::filesystem::path(path).replace_extension(lower ? ".bak" : ".BAK").string();
}

// Where the music object went on the board.
struct Placement {
    std::size_t index = 0;  // the object's stat
    int x = 0;
    int y = 0;
    bool chosen = false;    // the program chose the tile
    bool replaced = false;  // an object of that name had its code replaced
};

// Puts the code on the board: into the object of that name with --replace, else into a new
// object on a free tile.
bool placeMusic(const Settings &settings, zzt::StoredBoard &board, std::size_t number, const std::string &code,
                Placement &placement) {
    const std::string where = "board " + std::to_string(number) + " (\"" + zzt::visibleText(board.name()) + "\")";
    const std::string label = "B" + where.substr(1);
    const std::string named = "@" + settings.objectName;
    const std::vector<std::size_t> existing = objectsNamed(board, settings.objectName);
    if (!existing.empty()) {
        zzt::StoredStat &stat = board.stats[existing[0]];
        if (!settings.replace) {
            failureMessage = label + " already holds an object named " + named + ", at " + std::to_string(stat.x()) +
                             "," + std::to_string(stat.y()) +
                             ". Nothing was written: give --replace to replace its code, or --name NAME for another "
                             "object.";
            return false;
        }
        // Replacing code that other stats run too would change what they do: other objects of
        // that name, and any other stat (a scroll) bound to the code.
        const std::size_t holder = board.codeHolder(existing[0]);
        std::size_t others = 0;
        for (std::size_t index = 0; index < board.stats.size(); ++index) {
            others += board.codeHolder(index) == holder && !isObject(board, index);
        }
        const std::size_t objects = existing.size();
        if (objects + others > 1) {
            failureMessage = label + " holds " +
                             (others == 0 ? std::to_string(objects) + " objects"
                                          : std::to_string(objects + others) + " stats") +
                             " that run the code of " + named + " (bound with #bind)" +
                             (others == 0   ? ""
                              : objects == 1 ? ", 1 of them an object"
                                             : ", " + std::to_string(objects) + " of them objects") +
                             "; replacing it would change them all. Nothing was written.";
            return false;
        }
        stat.setCode(code);
        placement.index = existing[0];
        placement.x = stat.x();
        placement.y = stat.y();
        placement.replaced = true;
        return true;
    }

    if (board.stats.size() >= zzt::STAT_LIMIT) {
        failureMessage = label + " already holds " + std::to_string(board.stats.size()) +
                         " stats, the player included; ZZT holds at most " + std::to_string(zzt::STAT_LIMIT) +
                         ", so the music object would be 1 too many. Nothing was written: remove an object or a "
                         "creature there, or put the music on another board.";
        return false;
    }
    if (settings.atGiven) {
        placement.x = settings.atX;
        placement.y = settings.atY;
        if (!freeTile(board, placement.x, placement.y)) {
            const zzt::Tile &tile = board.at(placement.x, placement.y);
            failureMessage = "The tile at " + std::to_string(placement.x) + "," + std::to_string(placement.y) + " of " +
                             where + " is not empty: it holds element " + std::to_string(tile.element) +
                             (tile.element == zzt::EMPTY ? " and a stat stands on it" : "") +
                             ". Nothing was written: name an empty tile with --at X,Y, or leave --at out.";
            return false;
        }
    } else {
        placement.chosen = true;
        if (!quietTile(board, placement.x, placement.y)) {
            failureMessage = label + " has no empty tile for the music object. Nothing was written: make room for it, "
                                     "or put the music on another board.";
            return false;
        }
    }
    zzt::Stat object;
    object.x = static_cast<std::uint8_t>(placement.x);
    object.y = static_cast<std::uint8_t>(placement.y);
    object.cycle = OBJECT_CYCLE;
    object.p1 = DOUBLE_NOTE;
    object.under = board.at(placement.x, placement.y);  // the empty tile, its colour as it was
    object.code = code;
    std::vector<std::uint8_t> record;
    zzt::appendStat(record, object);
    zzt::StoredStat stat;
    std::copy(record.begin(), record.begin() + zzt::STAT_SIZE, stat.record.begin());
    stat.code = code;
    placement.index = board.stats.size();
    board.stats.push_back(stat);
    board.setTile(placement.x, placement.y, {zzt::OBJECT, OBJECT_COLOUR});
    return true;
}

bool listBoards(RunState &run) {
    if (!readWorld(run)) return false;
    std::fputs(boardList(run.world, run.settings.objectName).c_str(), stdout);
    return true;
}

// Adds the code to the world read, leaving the bytes to write, the report and whether a backup
// is to be made in run.
bool addToWorld(RunState &run) {
    const Settings &settings = run.settings;
    // The backup must not take the place of a file this run reads.
    std::error_code different;
    run.backupWanted = std::filesystem::equivalent(settings.world, settings.output, different);
    run.backupPath = backupPath(settings.output);
    if (run.backupWanted) {
        const char *const input = sameFile(run.backupPath, settings.input) ? "the code file"
                                  : sameFile(run.backupPath, settings.world) ? "the world file"
                                                                             : nullptr;
        if (input != nullptr) {
            failureMessage = "The world as it was would be kept as " + run.backupPath + ", which is " + input +
                             ". Nothing was written: name another file with -o, or rename " + input + ".";
            return false;
        }
    }

    if (!readWorld(run)) return false;
    if (!settings.boardGiven) {
        failureMessage = "Name the board to put the music on with --board N or --board NAME. Nothing was written. "
                         "The boards of " + settings.world + " are:\n" + boardList(run.world, settings.objectName);
        failureMessage.pop_back();
        return false;
    }
    std::size_t number = 0;
    if (!pickBoard(run.world, settings.world, settings.board, number, failureMessage)) return false;
    zzt::StoredBoard &board = run.world.boards[number];
    const std::string code = namedCode(settings.objectName, run.lines);
    Placement placement;
    if (!placeMusic(settings, board, number, code, placement)) return false;
    const std::string label = "board " + std::to_string(number) + " (\"" + zzt::visibleText(board.name()) + "\")";
    const std::size_t size = board.recordSize();
    if (size > zzt::BOARD_LIMIT) {
        failureMessage = "The music would make " + label + " " + std::to_string(size) + " bytes, " +
                         std::to_string(size - zzt::BOARD_LIMIT) + " more than the " + std::to_string(zzt::BOARD_LIMIT) +
                         " ZZT holds. Nothing was written: make the code shorter, for instance by converting with "
                         "velmora --fast or one channel only, or put it on a board with more room." +
                         compactAdvice(run, size);
        return false;
    }

    // ZZT has one sound queue: music of the board's own would be mixed with this.
    const std::string music = boardMusicWarning(board, number, placement.index);
    if (!music.empty()) warn(music);
    // ZZT started with a world reloads it by the name stored in it when P is pressed.
    const std::string storedName = run.world.name();
    const DosName outputName = dosName(settings.output);
    if (storedName.empty()) {
        warn("the world has no stored name, so ZZT started with it cannot reload it when P is pressed on its title "
             "screen: save the world once in ZZT's editor, which stores the file's name.");
    } else if (!outputName.valid || outputName.suggestion != storedName) {
        const std::string shown = zzt::visibleText(storedName);
        warn("the world's stored name is " + shown + ": ZZT started with this world reloads " + shown +
             ".ZZT when P is pressed on its title screen. Rename " + settings.output + " to " + shown +
             ".ZZT, or save the world once in ZZT's editor, which stores the file's name.");
    }
    warnAboutLines(run.lines, run.code);
    run.bytes = zzt::storedWorldFile(run.world);

    const std::string at = std::to_string(placement.x) + "," + std::to_string(placement.y);
    const auto lineCount = std::count(code.begin(), code.end(), zzt::LINE_END);
    run.report = settings.output + ": " + label + " plays " + std::to_string(lineCount) +
                 " lines of code in the object @" + settings.objectName +
                 (placement.replaced ? " at " + at + ", whose code was replaced (its tile, colour, character and cycle kept)."
                  : placement.chosen ? ", put at " + at + ": an empty tile out of the way of play (--at X,Y puts it elsewhere)."
                                     : ", put at " + at + ".") +
                 "\nBoard size: " + std::to_string(size) + " of the " + std::to_string(zzt::BOARD_LIMIT) +
                 " bytes ZZT allows; " + std::to_string(board.stats.size()) + " of " + std::to_string(zzt::STAT_LIMIT) +
                 " stats.\n" + (run.backupWanted ? "The world as it was is kept as " + run.backupPath + ".\n" : "");
    return true;
}

void packIntoWorld(RunState &run) {
    if (!addToWorld(run)) fail();
    // A world in the way is found before its backup is made.
    refuseObstacle(run.settings.output);
    // The backup first: then whatever fails, the world is still there under one of the names.
    if (run.backupWanted) writeOutput(run.backup, run.backupPath, run.worldBytes, "backup");
    writeOutput(run.output, run.settings.output, run.bytes);
    std::fputs(run.report.c_str(), stdout);
}

void packNewFile(RunState &run) {
    const Settings &settings = run.settings;
    bool titleCut = false;
    run.title = boardTitle(settings, titleCut);
    run.board = musicBoard(run.title, run.code);
    // Text is no board: its size is only reported.
    if (settings.kind != OutputKind::Code) refuseOversizedBoard(run);

    const bool world = settings.kind == OutputKind::World;
    const bool text = settings.kind == OutputKind::Code;
    const DosName name = dosName(settings.output);
    if (!name.valid && !text) {
        warn("ZZT opens only file names of 1 to 8 letters, digits or '-' before the extension; rename " +
             settings.output + " to " + name.suggestion + (world ? ".ZZT (the world name stored in it)." : ".BRD."));
    }
    if (titleCut && !text) {
        warn("the title is cut to " + std::to_string(zzt::BOARD_NAME_LIMIT) +
             " characters, all that a ZZT board name holds: \"" + run.title + "\".");
    }
    warnAboutLines(run.lines, run.code);

    run.bytes = world ? musicWorld(name.suggestion, run.board)
                : text  ? codeText(run.lines)
                        : zzt::boardRecord(run.board);
    writeOutput(run.output, settings.output, run.bytes);
    const std::string lineCount =
        std::to_string(run.lines.size()) + (run.lines.size() == 1 ? " line" : " lines");
    const std::string report =
        settings.output +
        (world  ? ": the world " + name.suggestion + ", whose title screen plays " + lineCount + " of code.\n"
         : text ? ": " + lineCount + " of code, as text.\n"
                : ": a board to import in ZZT's editor, whose object plays " + lineCount + " of code.\n") +
        "Board size: " + std::to_string(zzt::recordSize(run.board)) + " of the " + std::to_string(zzt::BOARD_LIMIT) +
        " bytes ZZT allows.\n";
    std::fputs(report.c_str(), stdout);
}

// The report is part of the job: when it cannot reach standard output (a full disk), the run
// fails, as velmora's and velmora-preview's do. A file written stays: it is complete.
int reported() {
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        failureMessage = "Could not write to standard output.";
        fail();
    }
    return EXIT_DONE;
}

int runWorld(int argc, char **argv, RunState &run) {
    Settings &settings = run.settings;
    switch (parseCommandLine(argc, argv, settings)) {
        case CommandLine::Help: std::fputs(USAGE_TEXT, stdout); return EXIT_DONE;
        case CommandLine::Malformed: std::fputs(USAGE_TEXT, stdout); return EXIT_MISUSED;
        case CommandLine::Run: break;
    }
    if (settings.task == Task::Boards) {
        if (!listBoards(run)) fail();
        return reported();
    }

    // A code file whose own name ends in .zzt or .brd can be named as the output too: writing
    // the world over it would destroy the code.
    if (sameFile(settings.output, settings.input)) {
        failureMessage = "The output file " + settings.output + " is the code file. Nothing was written.";
        fail();
    }
    // Read the code, then pack it: into the world given, or into a new file.
    if (!zzt::readTextFile(settings.input, run.text)) {
        failureMessage = settings.input == "-" ? std::string("Could not read standard input.")
                                               : "Could not read the code file " + settings.input + ".";
        fail();
    }
    run.lines = zzt::splitLines(run.text);
    std::string().swap(run.text);
    run.code = zzt::storedCode(run.lines);
    refuseUnreadablePlays(run.code);
    run.given = run.code;
    if (settings.compact) {
        run.lines = zzt::splitLines(compactedCode(run.code, settings.loop, run.compacted));
        run.code = zzt::storedCode(run.lines);
    }
    if (settings.loop) {
        run.lines = zzt::splitLines(loopedCode(run.code, run.looped));
        run.code = zzt::storedCode(run.lines);
    }
    if (settings.task == Task::Into) {
        packIntoWorld(run);
    } else {
        packNewFile(run);
    }
    std::fputs((run.compacted + run.looped).c_str(), stdout);
    return reported();
}

}  // namespace

CommandLine parseCommandLine(int argc, const char *const *argv, Settings &settings) {
    for (int i = 1; i < argc; ++i) {
        if (same(argv[i], "--help")) return CommandLine::Help;
    }
    Settings parsed;
    bool inputGiven = false;
    bool outputGiven = false;
    bool intoGiven = false;
    bool boardsGiven = false;
    bool nameGiven = false;
    bool replaceGiven = false;
    std::string at;
    // The options that take a value, each at most once.
    struct ValueOption {
        const char *name;
        std::string *value;
        bool *given;
    };
    const ValueOption valueOptions[] = {
        {"-o", &parsed.output, &outputGiven},          {"--title", &parsed.title, &parsed.titleGiven},
        {"--into", &parsed.world, &intoGiven},         {"--boards", &parsed.world, &boardsGiven},
        {"--board", &parsed.board, &parsed.boardGiven}, {"--at", &at, &parsed.atGiven},
        {"--name", &parsed.objectName, &nameGiven},
    };
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        const ValueOption *option = nullptr;
        for (const ValueOption &candidate : valueOptions) {
            if (same(argument, candidate.name)) option = &candidate;
        }
        if (option != nullptr) {
            if (i + 1 == argc || *option->given) return CommandLine::Malformed;
            *option->value = argv[++i];
            *option->given = true;
        } else if (same(argument, "--replace")) {
            if (replaceGiven) return CommandLine::Malformed;
            replaceGiven = true;
        } else if (same(argument, "--loop") || same(argument, "--compact")) {
            bool &flag = same(argument, "--loop") ? parsed.loop : parsed.compact;
            if (flag) return CommandLine::Malformed;
            flag = true;
        } else if (argument[0] == '-' && argument[1] != '\0') {
            return CommandLine::Malformed;  // an unknown option
        } else {
            if (inputGiven) return CommandLine::Malformed;
            parsed.input = argument;
            inputGiven = true;
        }
    }
    parsed.replace = replaceGiven;
    if (nameGiven && !validObjectName(parsed.objectName)) return CommandLine::Malformed;
    if (parsed.atGiven && !parseTile(at, parsed.atX, parsed.atY)) return CommandLine::Malformed;
    const bool intoOnly = parsed.boardGiven || parsed.atGiven || replaceGiven;
    if (boardsGiven) {
        // Only the world and the name to look for.
        if (intoGiven || inputGiven || outputGiven || parsed.titleGiven || intoOnly || parsed.loop || parsed.compact) {
            return CommandLine::Malformed;
        }
        parsed.task = Task::Boards;
    } else {
        if (!inputGiven || !outputGiven) return CommandLine::Malformed;
        if (intoGiven ? parsed.titleGiven : intoOnly || nameGiven) return CommandLine::Malformed;
        parsed.task = intoGiven ? Task::Into : Task::Pack;
        const std::string extension = lowerExtension(parsed.output);
        if (extension == ".zzt") {
            parsed.kind = OutputKind::World;
        } else if (extension == ".brd" && !intoGiven) {
            parsed.kind = OutputKind::Board;
        } else if (extension == ".txt" && !intoGiven) {
            parsed.kind = OutputKind::Code;
        } else {
            return CommandLine::Malformed;
        }
    }
    if ((intoGiven || boardsGiven) && (parsed.world.empty() || parsed.world == "-")) return CommandLine::Malformed;
    settings = parsed;
    return CommandLine::Run;
}

DosName dosName(const std::string &outputPath) {
    const std::string base = std::filesystem::path(outputPath).stem().string();
    DosName name{!base.empty() && base.size() <= DOS_NAME_LIMIT, ""};
    for (char c : base) {
        if (!dosCharacter(c)) {
            name.valid = false;
        } else if (name.suggestion.size() < DOS_NAME_LIMIT) {
            name.suggestion += upper(c);
        }
    }
    if (name.suggestion.empty()) name.suggestion = "UNTITLED";
    return name;
}

std::string boardTitle(const Settings &settings, bool &cut) {
    std::string title = settings.titleGiven ? settings.title
                        : settings.input == "-" ? ""
                                                : std::filesystem::path(settings.input).stem().string();
    if (title.empty()) title = "untitled";
    cut = title.size() > zzt::BOARD_NAME_LIMIT;
    if (cut) title.resize(zzt::BOARD_NAME_LIMIT);
    return title;
}

zzt::Board musicBoard(const std::string &title, const std::string &code) {
    zzt::Board board;
    board.name = title;
    const zzt::Tile wall{zzt::NORMAL_WALL, BORDER_COLOUR};
    for (int x = 1; x <= zzt::BOARD_WIDTH; ++x) board.at(x, 1) = board.at(x, zzt::BOARD_HEIGHT) = wall;
    for (int y = 1; y <= zzt::BOARD_HEIGHT; ++y) board.at(1, y) = board.at(zzt::BOARD_WIDTH, y) = wall;

    // Centred between the walls, the 58 columns 2 to 59.
    const int start = 2 + (zzt::BOARD_WIDTH - 2 - static_cast<int>(title.size())) / 2;
    for (std::size_t k = 0; k < title.size(); ++k) {
        board.at(start + static_cast<int>(k), TITLE_ROW) = {zzt::WHITE_TEXT, static_cast<std::uint8_t>(title[k])};
    }

    zzt::Stat player;
    player.x = PLAYER_X;
    player.y = PLAYER_Y;
    board.at(PLAYER_X, PLAYER_Y) = {zzt::PLAYER, PLAYER_COLOUR};
    board.info.reenterX = PLAYER_X;
    board.info.reenterY = PLAYER_Y;

    zzt::Stat object;
    object.x = OBJECT_X;
    object.y = OBJECT_Y;
    object.cycle = OBJECT_CYCLE;
    object.p1 = DOUBLE_NOTE;
    object.code = code;
    board.at(OBJECT_X, OBJECT_Y) = {zzt::OBJECT, OBJECT_COLOUR};

    board.stats = {player, object};
    return board;
}

std::vector<std::uint8_t> musicWorld(const std::string &name, const zzt::Board &board) {
    zzt::WorldInfo info;
    info.name = name;
    // ZZT shows board 0 as the title screen; P reloads the world by its name and starts here.
    info.currentBoard = 1;
    return zzt::worldFile(info, {board, board});
}

int worldMain(int argc, char **argv) {
#ifdef SIGPIPE
    // A reader that goes away from the report must not end the run half-way.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    setFailureCleanup(releaseRun);
    state = std::make_unique<RunState>();
    const int status = runWorld(argc, argv, *state);
    releaseRun();
    return status;
}

}  // namespace world
