// An output file that appears whole or not at all.
//
// The bytes go to a new file beside the one asked for; only a complete, flushed and closed
// file is renamed over it. Until then a file already standing under that name is untouched,
// and after a failure nothing is left behind under either name. A device or a pipe standing
// under the name is written directly, as it cannot be replaced.
#ifndef VELMORA_LIB_BASE_OUTPUTFILE_HPP
#define VELMORA_LIB_BASE_OUTPUTFILE_HPP

#include <cstddef>
#include <cstdio>
#include <string>

// What keeps a file from being written under a name, found before writing it: nothing, a
// directory of that name, a file marked read-only, or (on Windows) a file that another program
// holds open so that it cannot be replaced, such as a WAV file in a media player.
enum class WriteObstacle { None, Directory, ReadOnly, InUse };
WriteObstacle writeObstacle(const std::string &path);

// The message for the obstacle in the way of path, as every program gives it: "Could not write
// PATH: it is a directory." ("it is read-only", "it is in use by another program"). Empty when
// nothing is in the way.
std::string obstacleMessage(const std::string &path);

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;
    ~OutputFile() { discard(); }

    // Creates the file beside path that will replace it. False when it cannot be created.
    bool open(const std::string &path);

    // Appends bytes; a failure shows in commit().
    void write(const void *data, std::size_t size);

    // Flushes and closes the new file and renames it over path. False, with the new file
    // removed, when any write, the close or the rename failed.
    bool commit();

    // Closes and removes the new file, if there is one. Safe to call at any time.
    void discard();

private:
    std::string target;
    std::string partial;  // the file being written, beside target
    std::FILE *stream = nullptr;
    bool direct = false;  // stream writes to target itself, a device or a pipe
};

#endif
