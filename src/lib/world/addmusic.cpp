/*
 * Adds music to one board of a world held in memory and hands the new file's bytes, the warnings
 * and the report to the caller in made. addToWorld settles the backup's name, reads the world,
 * picks the board, places the object and only then measures the board, because the placing changes
 * it. The first step that fails ends the run with its message. By then made may be partly filled,
 * so its contents count only after a Failure that holds none.
 */
#include "lib/world/addmusic.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "lib/base/inputfile.hpp"
#include "lib/world/intoworld.hpp"
#include "lib/world/job.hpp"
#include "lib/world/musiccode.hpp"
#include "lib/world/newfile.hpp"
#include "lib/world/placement.hpp"
#include "lib/zzt/ooptext.hpp"

namespace world {

// The overload with an error code returns false instead of throwing when a path has no file.
bool sameFile(const std::string &path, const std::string &input) {
    std::error_code different;
    return input != "-" && std::filesystem::equivalent(path, input, different);
}

std::string backupPath(const std::string &path) {
    const std::string extension = std::filesystem::path(path).extension().string();
    // The first letter after the dot decides the case: "town.zzt" is kept as "town.bak",
    // "TOWN.ZZT" as "TOWN.BAK". A name without an extension gets the capitals.
    const bool lower = extension.size() > 1 && extension[1] >= 'a' && extension[1] <= 'z';
    return std::filesystem::path(path).replace_extension(lower ? ".bak" : ".BAK").string();
}

Failure readWorld(const std::string &path, std::vector<std::uint8_t> &bytes, zzt::StoredWorld &world) {
    std::string text;
    if (readWholeFile(path, text) != WholeFile::Read) {
        return Failure("Could not read the world file " + path + ".");
    }
    // The caller gets the file's bytes exactly as read; addToWorld keeps them for the backup.
    bytes.assign(text.begin(), text.end());
    const zzt::WorldReading reading = zzt::readStoredWorld(bytes, world);
    if (reading.problem != zzt::WorldProblem::None) return Failure(readingRefusal(path, reading));
    // The flag is part of the world's data, so it can be tested only after the reading has
    // succeeded.
    if (world.savedGame()) {
        return Failure(path + " is a saved game (its saved-game flag is set), not a world to edit: ZZT's editor "
                              "refuses it too. Nothing was written: add the music to the world the game was saved "
                              "from.");
    }
    return Failure();
}

Failure addToWorld(const Job &job, const MusicCode &music, Made &made) {
    // The backup must not take the place of a file this run reads.
    std::error_code different;
    // An output that does not exist yet is not equivalent to the world, so a new file asks for no
    // backup. The backup's path is set either way; backupWanted tells whether it is used.
    made.backupWanted = std::filesystem::equivalent(job.world, job.output, different);
    made.backupPath = backupPath(job.output);
    if (made.backupWanted) {
        // Editing a world that is itself named TOWN.BAK in place ends here: its backup would have
        // the same path.
        const char *const input = sameFile(made.backupPath, job.input)   ? "the code file"
                                  : sameFile(made.backupPath, job.world) ? "the world file"
                                                                         : nullptr;
        if (input != nullptr) {
            return Failure("The world as it was would be kept as " + made.backupPath + ", which is " + input +
                           ". Nothing was written: name another file with -o, or rename " + input + ".");
        }
    }

    std::vector<std::uint8_t> worldBytes;
    zzt::StoredWorld world;
    if (Failure failure = readWorld(job.world, worldBytes, world)) return failure;
    // Asked only after the reading, since the message lists the world's own boards.
    if (!job.boardGiven) {
        std::string message = "Name the board to put the music on with --board N or --board NAME. Nothing was "
                              "written. The boards of " + job.world + " are:\n" + boardList(world, job.objectName);
        // Drops the line end that closes the list.
        message.pop_back();
        return Failure(message);
    }
    std::size_t number = 0;
    std::string refusal;
    if (!pickBoard(world, job.world, job.board, number, refusal)) return Failure(refusal);
    // A reference and not a copy: the object placed on this board must be in world when the file's
    // bytes are made from it.
    zzt::StoredBoard &board = world.boards[number];
    const std::string code = namedCode(job.objectName, music.lines);
    Placement placement;
    if (Failure failure = placeMusic(job, board, number, code, placement)) return failure;
    const std::string label = "board " + std::to_string(number) + " (\"" + zzt::visibleText(board.name()) + "\")";
    const std::size_t size = board.recordSize();
    // A board of exactly the limit passes; one byte more is refused as "1 more".
    if (size > zzt::BOARD_LIMIT) {
        return Failure("The music would make " + label + " " + std::to_string(size) + " bytes, " +
                       std::to_string(size - zzt::BOARD_LIMIT) + " more than the " + std::to_string(zzt::BOARD_LIMIT) +
                       " ZZT holds. Nothing was written: make the code shorter, for instance by converting with "
                       "velmora --fast or one channel only, or put it on a board with more room." +
                       compactAdvice(job, music, size));
    }

    // ZZT has one sound queue: music of the board's own would be mixed with this.
    const std::string sharedQueue = boardMusicWarning(board, number, placement.index);
    if (!sharedQueue.empty()) made.warnings.push_back(sharedQueue);
    // ZZT started with a world reloads it by the name stored in it when P is pressed.
    const std::string storedName = world.name();
    // The stored name has no extension, so it is compared with the DOS name worked out from the
    // output's path. An output without a valid DOS name gets the warning even if the suggestion
    // matches.
    const DosName outputName = dosName(job.output);
    if (storedName.empty()) {
        made.warnings.push_back("the world has no stored name, so ZZT started with it cannot reload it when P is "
                                "pressed on its title screen: save the world once in ZZT's editor, which stores the "
                                "file's name.");
    } else if (!outputName.valid || outputName.suggestion != storedName) {
        const std::string shown = zzt::visibleText(storedName);
        made.warnings.push_back("the world's stored name is " + shown + ": ZZT started with this world reloads " + shown +
                                ".ZZT when P is pressed on its title screen. Rename " + job.output + " to " + shown +
                                ".ZZT, or save the world once in ZZT's editor, which stores the file's name.");
    }
    for (std::string &warning : lineWarnings(music)) made.warnings.push_back(std::move(warning));

    made.path = job.output;
    made.bytes = zzt::storedWorldFile(world);
    // Moved last, as nothing below reads these bytes. The backup is the file as it was, not the
    // world written out again.
    if (made.backupWanted) made.backupBytes = std::move(worldBytes);
    const std::string at = std::to_string(placement.x) + "," + std::to_string(placement.y);
    const auto lineCount = std::count(code.begin(), code.end(), zzt::LINE_END);
    made.report = job.output + ": " + label + " plays " + std::to_string(lineCount) +
                  " lines of code in the object @" + job.objectName +
                  (placement.replaced ? " at " + at + ", whose code was replaced (its tile, colour, character and cycle kept)."
                   : placement.chosen ? ", put at " + at + ": an empty tile out of the way of play (--at X,Y puts it elsewhere)."
                                      : ", put at " + at + ".") +
                  "\nBoard size: " + std::to_string(size) + " of the " + std::to_string(zzt::BOARD_LIMIT) +
                  " bytes ZZT allows; " + std::to_string(board.stats.size()) + " of " +
                  std::to_string(zzt::STAT_LIMIT) + " stats.\n" +
                  (made.backupWanted ? "The world as it was is kept as " + made.backupPath + ".\n" : "");
    return Failure();
}

}  // namespace world
