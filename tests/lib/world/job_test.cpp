// velmora-world's job done in the process: every refusal comes back as the failure, with the
// message the user is shown, and leaves nothing made and nothing written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lib/world/job.hpp"
#include "lib/world/musicboard.hpp"
#include "lib/zzt/boardfile.hpp"
#include "support.hpp"

namespace {

using namespace std::string_literals;

std::vector<std::uint8_t> bytesOf(const std::string &text) { return std::vector<std::uint8_t>(text.begin(), text.end()); }

// A world of two music boards, "Title" and "Hall"; the hall has an object named @music at
// (40, 10) besides the music object of its middle, a stat count reasoned below.
std::vector<std::uint8_t> fixtureWorld(std::size_t hallStats = 3) {
    zzt::Board title = world::musicBoard("Title", "#end\r");
    zzt::Board hall = world::musicBoard("Hall", "#end\r");
    hall.at(40, 10) = world::MUSIC_OBJECT_TILE;
    hall.stats.push_back(world::musicObject(40, 10, "@music\r#end\r"));
    // Objects on row 20 and beyond, away from the tiles the rows name, up to hallStats.
    for (int k = 0; hall.stats.size() < hallStats; ++k) {
        const int x = 2 + k % 58;
        const int y = 20 + k / 58;
        hall.at(x, y) = world::MUSIC_OBJECT_TILE;
        hall.stats.push_back(world::musicObject(x, y, "#end\r"));
    }
    zzt::WorldInfo info;
    info.name = "GAME";
    return zzt::worldFile(info, {title, hall});
}

struct Case {
    const char *name;
    std::vector<std::uint8_t> world;  // the bytes of game.zzt, when the job reads a world
    std::string code;                 // the bytes of the code file song.txt
    world::Job job;                   // its paths relative to the test's directory
    std::string message;
};

world::Job pack(const std::string &output) {
    world::Job job;
    job.input = "song.txt";
    job.output = output;
    return job;
}

world::Job into(const std::string &board) {
    world::Job job = pack("out.zzt");
    job.task = world::Task::Into;
    job.world = "game.zzt";
    job.boardGiven = true;
    job.board = board;
    return job;
}

std::string prefixed(const std::string &directory, const std::string &path) {
    return path.empty() || path == "-" ? path : directory + "/" + path;
}

TEST(WorldJob, EveryRefusalIsReturnedWithItsMessageAndWritesNothing) {
    const std::string directory = tempPath("job");
    std::filesystem::create_directories(directory);
    const std::string d = directory + "/";
    const std::vector<std::uint8_t> game = fixtureWorld();
    std::vector<Case> cases;

    cases.push_back({"no code file", {}, "", pack("out.zzt"), "Could not read the code file " + d + "missing.txt."});
    cases.back().job.input = "missing.txt";
    // The output names the code file itself, which would be lost.
    cases.push_back({"the code file as the output", {}, "#play c\n", pack("song.txt"),
                     "The output file " + d + "song.txt is the code file. Nothing was written."});
    // ZZT reads 255 characters after "#play", the space included: 1 + 255 is one too many.
    cases.push_back({"a #play line too long", {}, "#cycle 4\n#play " + std::string(255, 'c') + "\n", pack("out.zzt"),
                     "Line 2 is a #play line of 256 characters after the command word; ZZT reads only 255 of them. "
                     "Nothing was written: split the line into shorter #play lines."});
    // 128 drums, one more than the 127 events ZZT keeps of a line.
    cases.push_back({"a #play line of too many events", {}, "#play " + std::string(128, '0') + "\n", pack("out.brd"),
                     "Line 1 is a #play line of more than 127 notes, rests and drums; ZZT keeps the first 127 and the "
                     "code of the next without its duration, which puts the line queued after it out of step. Nothing "
                     "was written: split the line into shorter #play lines."});
    cases.push_back({"--loop on code that ends", {}, "#play c\n#end\n#play d\n", pack("out.zzt"),
                     "--loop needs code that runs to its last line, and line 2 ends it with #end. Nothing was written."});
    cases.back().job.loop = true;
    cases.push_back({"--compact on code that loops", {}, "#play c\n/i\n#restart\n", pack("out.txt"),
                     "--compact cannot rewrite code that loops (#restart): give --loop instead, which loops the "
                     "compacted code. Nothing was written."});
    cases.back().job.compact = true;
    cases.back().job.kind = world::OutputKind::Code;

    cases.push_back({"no world file", {}, "#play c\n", into("1"), "Could not read the world file " + d + "missing.zzt."});
    cases.back().job.world = "missing.zzt";
    const std::string notAWorld = d + "game.zzt is not a ZZT 3.2 world: it does not start with the 512-byte header "
                                      "whose first two bytes are FF FF. Nothing was written.";
    cases.push_back({"text for a world", bytesOf("#play c\n"), "#play c\n", into("1"), notAWorld});
    cases.push_back({"a header cut short", std::vector<std::uint8_t>(game.begin(), game.begin() + 511), "#play c\n",
                     into("1"), notAWorld});
    std::vector<std::uint8_t> damaged = game;
    damaged[0] = 0xFE;  // the marker, -1 in a ZZT 3.2 world, -2 in Super ZZT's
    cases.push_back({"a Super ZZT world", damaged, "#play c\n", into("1"), notAWorld});
    damaged = game;
    damaged[2] = 101;  // the board count field: 102 boards
    cases.push_back({"102 boards", damaged, "#play c\n", into("1"),
                     d + "game.zzt is not a ZZT 3.2 world: its board count field is 101, and ZZT holds 1 to 101 boards "
                         "(a field of 0 to 100). Nothing was written."});
    damaged = game;
    damaged[264] = 1;  // the saved-game flag
    cases.push_back({"a saved game", damaged, "#play c\n", into("1"),
                     d + "game.zzt is a saved game (its saved-game flag is set), not a world to edit: ZZT's editor "
                         "refuses it too. Nothing was written: add the music to the world the game was saved from."});
    cases.push_back({"an object of the name already", game, "#play c\n", into("Hall"),
                     "Board 1 (\"Hall\") already holds an object named @music, at 40,10. Nothing was written: give "
                     "--replace to replace its code, or --name NAME for another object."});
    // (1, 1) is the corner of the border, a normal wall: element 22.
    cases.push_back({"a wall at the tile given", game, "#play c\n", into("0"),
                     "The tile at 1,1 of board 0 (\"Title\") is not empty: it holds element 22. Nothing was written: "
                     "name an empty tile with --at X,Y, or leave --at out."});
    cases.back().job.atGiven = true;
    cases.back().job.atX = cases.back().job.atY = 1;
    // The player, the music object, @music and 148 more: ZZT's 151.
    cases.push_back({"a board full of stats", fixtureWorld(151), "#play c\n", into("1"),
                     "Board 1 (\"Hall\") already holds 151 stats, the player included; ZZT holds at most 151, so the "
                     "music object would be 1 too many. Nothing was written: remove an object or a creature there, or "
                     "put the music on another board."});
    cases.back().job.objectName = "tune";
    // The output names the world: kept as game.bak, which is the code file.
    cases.push_back({"the code file as the backup", game, "#play c\n", into("0"),
                     "The world as it was would be kept as " + d + "game.bak, which is the code file. Nothing was "
                     "written: name another file with -o, or rename the code file."});
    cases.back().job.input = "game.bak";
    cases.back().job.output = "game.zzt";

    for (Case &c : cases) {
        std::filesystem::remove_all(directory);
        std::filesystem::create_directories(directory);
        if (!c.world.empty()) writeBytes("job/game.zzt", c.world);
        writeBytes("job/" + c.job.input, bytesOf(c.code));
        if (c.name == "no code file"s) std::filesystem::remove(d + "missing.txt");
        for (std::string *path : {&c.job.input, &c.job.output, &c.job.world}) *path = prefixed(directory, *path);
        world::Made made;
        const Failure failure = world::makeFiles(c.job, made);
        EXPECT_TRUE(failure) << c.name;
        EXPECT_EQ(failure.message(), c.message) << c.name;
        EXPECT_TRUE(made.bytes.empty()) << c.name;
        EXPECT_TRUE(made.warnings.empty()) << c.name;
        EXPECT_EQ(made.report, "") << c.name;
        EXPECT_FALSE(fileExists(d + "out.zzt")) << c.name;
    }

    // --boards reads the world the same way.
    writeBytes("job/game.zzt", bytesOf("#play c\n"));
    world::Job boards;
    boards.task = world::Task::Boards;
    boards.world = d + "game.zzt";
    std::string list;
    const Failure failure = world::listBoards(boards, list);
    EXPECT_EQ(failure.message(), notAWorld);
    EXPECT_EQ(list, "");
}

// A file in the way of the output or of the backup fails the writing, naming the file and the
// cause, and leaves the output unwritten; the backup comes first.
TEST(WorldJob, AFileInTheWayIsReturnedAndTheOutputIsNotWritten) {
    const std::string directory = tempPath("in-the-way");
    const std::string d = directory + "/";
    struct Row {
        const char *name;
        const char *folder;  // a directory made in the way
        bool backup;
        std::string message;
    };
    const Row rows[] = {
        {"a directory as the output", "out.zzt", false, "Could not write " + d + "out.zzt: it is a directory."},
        {"a directory as the backup", "out.bak", true, "Could not write " + d + "out.bak: it is a directory."},
        {"the output in no directory", nullptr, false, "Could not create the output file " + d + "none/out.zzt."},
    };
    for (const Row &row : rows) {
        std::filesystem::remove_all(directory);
        std::filesystem::create_directories(directory);
        if (row.folder != nullptr) std::filesystem::create_directories(d + row.folder);
        world::Made made;
        made.path = d + (row.folder == nullptr ? "none/out.zzt" : "out.zzt");
        made.bytes = bytesOf("new");
        made.backupWanted = row.backup;
        made.backupPath = d + "out.bak";
        made.backupBytes = bytesOf("old");
        const Failure failure = world::writeFiles(made);
        EXPECT_EQ(failure.message(), row.message) << row.name;
        EXPECT_FALSE(std::filesystem::is_regular_file(made.path)) << row.name;
    }
}

}  // namespace
