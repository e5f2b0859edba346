#include "lib/world/job.hpp"

#include "lib/base/outputfile.hpp"
#include "lib/world/addmusic.hpp"
#include "lib/world/musiccode.hpp"
#include "lib/world/newfile.hpp"

namespace world {

namespace {

// A file in the way (a directory, a read-only file, one another program has open) is named
// with its cause.
Failure obstacle(const std::string &path) { return Failure(obstacleMessage(path)); }

// The obstacle is looked for before anything is written and again if replacing the file fails;
// any other failed write is a full disk. what names the file in messages: "output file", or
// "backup".
Failure writeFile(const std::string &path, const std::vector<std::uint8_t> &bytes, const char *what) {
    if (Failure failure = obstacle(path)) return failure;
    OutputFile output;
    if (!output.open(path)) return Failure(std::string("Could not create the ") + what + " " + path + ".");
    output.write(bytes.data(), bytes.size());
    if (!output.commit()) {
        if (Failure failure = obstacle(path)) return failure;
        return Failure(std::string("Could not write the ") + what + " " + path + " (is the disk full?); nothing was written.");
    }
    return Failure();
}

}  // namespace

Failure makeFiles(const Job &job, Made &made) {
    // A code file whose own name ends in .zzt or .brd can be named as the output too: writing
    // the world over it would destroy the code.
    if (sameFile(job.output, job.input)) {
        return Failure("The output file " + job.output + " is the code file. Nothing was written.");
    }
    MusicCode music;
    if (Failure failure = readMusicCode(job, music)) return failure;
    if (Failure failure = job.task == Task::Into ? addToWorld(job, music, made) : packNewFile(job, music, made)) {
        return failure;
    }
    made.report += music.report;
    return Failure();
}

Failure writeFiles(const Made &made) {
    // A world in the way is found before its backup is made.
    if (Failure failure = obstacle(made.path)) return failure;
    if (made.backupWanted) {
        if (Failure failure = writeFile(made.backupPath, made.backupBytes, "backup")) return failure;
    }
    return writeFile(made.path, made.bytes, "output file");
}

Failure listBoards(const Job &job, std::string &list) {
    std::vector<std::uint8_t> bytes;
    zzt::StoredWorld world;
    if (Failure failure = readWorld(job.world, bytes, world)) return failure;
    list = boardList(world, job.objectName);
    return Failure();
}

}  // namespace world
