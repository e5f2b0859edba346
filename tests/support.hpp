// Helpers shared by the tests: temporary files, module fixtures and running the built program.
#ifndef VELMORA_TESTS_SUPPORT_HPP
#define VELMORA_TESTS_SUPPORT_HPP

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "modbuilder.hpp"

// A path in a directory of this test process's own, removed when the process ends.
std::string tempPath(const std::string &name);

// Writes the module to tempPath(name) and gives the path.
std::string writeModule(const std::string &name, const ModDescription &description);
std::string writeBytes(const std::string &name, const std::vector<std::uint8_t> &bytes);

std::string readFile(const std::string &path);
bool fileExists(const std::string &path);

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
// error, files too, have the same room.
RunResult runCommandOnFullDisk(const std::string &program, const std::vector<std::string> &arguments,
                               unsigned long maxFileBytes);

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

// Puts the writer in its state at program start, sends its text to a temporary file while
// work runs and gives that text.
void resetWriter();
std::string captureWrites(const std::function<void()> &work);

#endif
