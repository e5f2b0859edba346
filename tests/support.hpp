// Helpers shared by the tests: temporary files, module fixtures and running the built program.
#ifndef VELMORA_TESTS_SUPPORT_HPP
#define VELMORA_TESTS_SUPPORT_HPP

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "lib/convert/playwriter.hpp"
#include "modbuilder.hpp"

// Ends a test on Windows as skipped, with the reason, for what only POSIX systems have (such as
// /dev/full). Elsewhere it does nothing.
#ifdef _WIN32
#define SKIP_ON_WINDOWS(reason) GTEST_SKIP() << (reason)
#else
#define SKIP_ON_WINDOWS(reason) static_cast<void>(0)
#endif

// A path in a directory of this test process's own, removed when the process ends.
std::string tempPath(const std::string &name);

// Writes the module to tempPath(name) and gives the path.
std::string writeModule(const std::string &name, const ModDescription &description);
std::string writeBytes(const std::string &name, const std::vector<std::uint8_t> &bytes);

std::string readFile(const std::string &path);
bool fileExists(const std::string &path);

// A text file that a program wrote, such as velmora's -o file. On Windows, where such a file
// ends every line with CR LF, a line end without its CR fails the test, and the text comes
// back with LF alone: the same text as on other systems. The console output of runProgram and
// runCommand is checked and given the same way.
std::string readTextOutput(const std::string &path);

// The path as the programs under test name it. On Windows, a path of the machine that runs
// Wine ("/work/a/b") is given on Wine's drive Z:, which maps its root ("Z:\work\a\b"), and
// every "/" becomes "\". Elsewhere the path itself.
std::string nativePath(const std::string &path);

// While it lives, this process's standard input is the file at path, opened the way a
// redirected standard input starts out: on Windows, as a text stream.
class StandardInputFrom {
public:
    explicit StandardInputFrom(const std::string &path);
    StandardInputFrom(const StandardInputFrom &) = delete;
    StandardInputFrom &operator=(const StandardInputFrom &) = delete;
    ~StandardInputFrom();

private:
    int saved;  // the descriptor standard input had before
};

struct RunResult {
    int status;       // exit status, or 128 + signal number
    std::string out;  // standard output, unless it was sent elsewhere
    std::string err;  // standard error
};

// Runs the built program with these arguments (the program's name is added). Standard input
// comes from stdinPath (or /dev/null); standard output goes to stdoutPath when one is given.
// The program runs in workingDirectory, or in the test's own.
RunResult runProgram(const std::vector<std::string> &arguments, const std::string &stdinPath = "",
                     const std::string &stdoutPath = "", const std::string &workingDirectory = "");

// Runs the program with standard input a pipe that carries these bytes.
RunResult runProgramPiped(const std::vector<std::string> &arguments, const std::vector<std::uint8_t> &input);

// Runs the program with standard output a pipe whose reading end is already closed.
RunResult runProgramIntoClosedPipe(const std::vector<std::string> &arguments);

// Runs the program with standard error sent where standard output goes, as "2>&1" does, and
// standard output a pipe that the test reads to its end (as "| cat") when throughPipe is set,
// a temporary file otherwise. RunResult::out holds both streams in the order they arrived;
// err is empty.
RunResult runProgramOneStream(const std::vector<std::string> &arguments, bool throughPipe);

// The same for any built program, given by its path.
RunResult runCommand(const std::string &program, const std::vector<std::string> &arguments,
                     const std::string &stdinPath = "", const std::string &stdoutPath = "",
                     const std::string &workingDirectory = "");
RunResult runCommandPiped(const std::string &program, const std::vector<std::string> &arguments,
                          const std::vector<std::uint8_t> &input);
RunResult runCommandIntoClosedPipe(const std::string &program, const std::vector<std::string> &arguments);
// Runs the program as on a disk that has room for only maxFileBytes bytes in any one file: a
// write past that fails (EFBIG) instead of stopping the program. Standard output and standard
// error, files too, have the same room. POSIX only (RLIMIT_FSIZE): on Windows it throws.
RunResult runCommandOnFullDisk(const std::string &program, const std::vector<std::string> &arguments,
                               std::size_t maxFileBytes);
// Runs the program with at most maxMemoryBytes of address space, so that it runs out of memory
// where a machine would. POSIX only (RLIMIT_AS): on Windows it throws.
RunResult runCommandInMemory(const std::string &program, const std::vector<std::string> &arguments,
                             const std::string &stdinPath, std::size_t maxMemoryBytes);

// The progress lines of a successful reading stage.
std::string readingLines(int channels);

// Period of note code 1 to 60 (code 1 is C-0, 25 is C-2, 60 is B-4).
std::uint16_t codePeriod(int code);

// A description with one sounding sample (number 1, 100 words, volume 64), four channels.
ModDescription simpleModule();

// One event of ZZT-OOP play code: a note code 1 to 60 or 0 for a rest, and its length in
// thirty-second notes.
struct PlayEvent {
    int code;
    int duration;
    bool operator==(const PlayEvent &other) const { return code == other.code && duration == other.duration; }
};
void PrintTo(const PlayEvent &event, std::ostream *out);

// ZZT-OOP text read back the way ZZT plays it, by a reader of its own: every #play line starts
// at the middle octave with "t" in effect.
struct PlayText {
    std::vector<PlayEvent> events;
    std::vector<std::string> lines;
    int idleMoves = 0;     // "/i" moves on the pacing lines
    bool wellFormed = true;  // false: a character outside the syntax, or a line of another kind
};
PlayText decodePlay(const std::string &text);

// The state a writer is left in, and the bytes it counted.
struct WriterState {
    int octave, lastDuration, lineLength, pendingTime;
    std::uint32_t bytesWritten;
};

// Gives work a fresh writer, in the state of a run's start, whose sink is a temporary file, and
// gives the text in the file once work has run and the writer has handed everything over; the
// writer's state then goes to after when given.
std::string captureWrites(const std::function<void(PlayWriter &)> &work, WriterState *after = nullptr);

#endif
