/*
 * Gives tests temporary files and a way to start a built program under set conditions, then hands
 * back its exit status and captured output. The functions that run a program fill a Launch record
 * and pass it to run, which has one form for Windows and one for POSIX: it sets up the child's
 * streams, starts it, moves piped data, waits for the end, and only then reads the captured files.
 * Those files and the fixtures share one directory, made on first use and removed when the process
 * that made it exits. The rest redirects this process's own standard input, builds small fixtures
 * and turns play text back into note events to compare.
 */
#include "support.hpp"

#include "lib/convert/playwriter.hpp"

#include <gtest/gtest.h>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

struct TempDirectory {
    std::string path;
    // Recorded at construction, so that a forked copy of this object can tell that it is not the
    // owner.
    pid_t owner = getpid();
    TempDirectory() {
#ifdef _WIN32
        // No mkdtemp: a name of this process's own, and create_directory refuses one that exists.
        for (int attempt = 0; path.empty(); ++attempt) {
            // Bounds the search: after the names ending in 0 to 999 have all been found taken, it
            // gives up instead of looping on.
            if (attempt == 1000) throw std::runtime_error("no temporary directory");
            const std::filesystem::path candidate = std::filesystem::temp_directory_path() /
                ("velmora-test-" + std::to_string(_getpid()) + "-" + std::to_string(attempt));
            // create_directory returns false for a directory that already exists, which leaves
            // path empty and moves the loop on to the next number.
            if (std::filesystem::create_directory(candidate)) path = candidate.string();
        }
#else
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
        // mkdtemp replaces the six X in place, so it needs a writable buffer, and pattern holds
        // the real name only after the call.
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
        path = pattern;
#endif
    }
    // A death test's child ends through exit() too; the directory belongs to the process
    // that made it, whose later tests still use it.
    ~TempDirectory() {
        if (getpid() != owner) return;
        // The overload with an error code keeps a failed removal from throwing out of a destructor
        // during exit.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// The function-local static makes the directory on the first call, so a test run that needs no
// file creates none, and its destructor runs at normal process exit.
const std::string &tempDirectory() {
    static TempDirectory directory;
    return directory.path;
}

#ifndef _WIN32
// Runs only in the forked child, before execv. A failure leaves through _exit, which skips the
// exit handlers and stream flushing copied from the test process; the parent then sees status 126.
void redirect(int fd, const std::string &path, int flags) {
    const int opened = open(path.c_str(), flags, 0644);
    if (opened < 0) _exit(126);
    dup2(opened, fd);
    close(opened);
}
#endif

// What a program wrote to a text stream. On Windows a text stream ends every line with CR LF:
// anything else fails the test, and the text is given with LF alone, as on other systems.
std::string fromTextStream(const std::string &bytes, const std::string &what) {
#ifdef _WIN32
    std::string text;
    bool reported = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Only a CR directly before LF is dropped. A lone CR stays in the text, so "a\r\r\n" comes
        // back as "a\r\n".
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        // Looks back in the original bytes, not in text, where the CR has already been left out.
        // Only the first bad line end is reported, so one wrong stream gives one failure.
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r') && !reported) {
            ADD_FAILURE() << what << ": a line end without CR before it, at byte " << i << " of:\n" << bytes;
            reported = true;
        }
        text += bytes[i];
    }
    return text;
#else
    (void)what;
    return bytes;
#endif
}

}  // namespace

// A path starting with "//" gets no drive letter, since it becomes a "\\server\share" name;
// relative paths only have their slashes turned. Converting a converted path changes nothing,
// which run relies on when it applies this twice.
std::string nativePath(const std::string &path) {
#ifdef _WIN32
    // Wine's drive Z: is the root of the machine's files.
    std::string native = !path.empty() && path[0] == '/' && path.compare(0, 2, "//") != 0 ? "Z:" + path : path;
    for (char &c : native) {
        if (c == '/') c = '\\';
    }
    return native;
#else
    return path;
#endif
}

// Only composes the path: nothing is created at it, and the same name gives the same path for the
// whole process.
std::string tempPath(const std::string &name) { return tempDirectory() + "/" + name; }

std::string writeModule(const std::string &name, const ModDescription &description) {
    return writeBytes(name, buildModule(description));
}

std::string writeBytes(const std::string &name, const std::vector<std::uint8_t> &bytes) {
    const std::string path = tempPath(name);
    writeFile(path, bytes);
    return path;
}

// Binary mode keeps CR LF as it stands, which fromTextStream needs for its check. A file that
// cannot be opened reads as an empty string, not as an error.
std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Works on descriptor 0 itself: the old one is duplicated into saved, then the file is put in its
// place. Objects of this type must end in the reverse order of their construction, because each
// restores what it found.
StandardInputFrom::StandardInputFrom(const std::string &path) {
#ifdef _WIN32
    saved = _dup(0);
    const int opened = _open(path.c_str(), _O_RDONLY | _O_TEXT);
    if (saved < 0 || opened < 0 || _dup2(opened, 0) != 0) throw std::runtime_error("cannot read " + path);
    _close(opened);
    _setmode(0, _O_TEXT);
#else
    saved = dup(0);
    const int opened = open(path.c_str(), O_RDONLY);
    if (saved < 0 || opened < 0 || dup2(opened, 0) != 0) throw std::runtime_error("cannot read " + path);
    close(opened);
#endif
    // An earlier test may have read stdin to its end; without clearing that flag, stdio could go
    // on reporting end of file for the new input.
    std::clearerr(stdin);
}

// Puts the saved descriptor back on 0 and closes the spare copy, then clears the end-of-file flag
// that reading the test's file may have set.
StandardInputFrom::~StandardInputFrom() {
#ifdef _WIN32
    _dup2(saved, 0);
    _setmode(0, _O_TEXT);
    _close(saved);
#else
    dup2(saved, 0);
    close(saved);
#endif
    std::clearerr(stdin);
}

std::string readTextOutput(const std::string &path) { return fromTextStream(readFile(path), path); }

bool fileExists(const std::string &path) { return std::filesystem::exists(path); }

namespace {

// How the child's standard streams are set up before the program starts.
struct Launch {
    std::string program;
    std::string stdinPath;      // empty: /dev/null
    std::string stdoutPath;     // empty: a temporary file, read back into RunResult::out
    // Empty means the test's own directory. Relative stdinPath and stdoutPath are opened before
    // the program enters this one, so they count from the test's directory.
    std::string workingDirectory;
    // Borrowed, not owned: the bytes must live until run returns. When set, it takes the place of
    // stdinPath; an empty vector gives a pipe that ends at once.
    const std::vector<std::uint8_t> *pipedInput = nullptr;  // standard input a pipe carrying these
    // This and stdoutPipeRead both override stdoutPath. With this one, RunResult::out stays empty.
    bool stdoutPipeClosed = false;  // standard output a pipe nobody reads
    std::size_t maxFileBytes = 0;  // a limit on the size of any file written, 0 = none
    std::size_t maxMemoryBytes = 0;  // a limit on the program's address space, 0 = none
    bool stdoutPipeRead = false;    // standard output a pipe read to its end into RunResult::out
    bool errorsWithOutput = false;  // standard error where standard output goes, as "2>&1"
};

#ifdef _WIN32

// One argument of a command line as the C runtime of a Windows program splits it again:
// quoted when it holds blanks or quotes or is empty, backslashes doubled before a quote.
std::string quoteArgument(const std::string &argument) {
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) return argument;
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, '\\');
    return quoted + "\"";
}

// Handles the child inherits; each one closed here once the child has its copy.
struct Handle {
    HANDLE handle = INVALID_HANDLE_VALUE;
    Handle() = default;
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    ~Handle() { close(); }
    void close() {
        if (handle != INVALID_HANDLE_VALUE && handle != nullptr) CloseHandle(handle);
        // Resetting makes a second close harmless, such as the destructor's after an explicit one.
        handle = INVALID_HANDLE_VALUE;
    }
};

// Reading requires an existing file, while writing creates it or empties the one there. The handle
// is marked inheritable so that CreateProcessA can pass it to the child.
void openFor(Handle &target, const std::string &path, bool writing) {
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    target.handle = CreateFileA(nativePath(path).c_str(), writing ? GENERIC_WRITE : GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherited,
                                writing ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (target.handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path);
}

// A pipe whose one end the child inherits and whose other end stays here.
void makePipe(Handle &reading, Handle &writing, bool childReads) {
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    if (!CreatePipe(&reading.handle, &writing.handle, &inherited, 0)) throw std::runtime_error("CreatePipe");
    // CreatePipe marked both ends inheritable. If the child also inherited the end that stays
    // here, it would hold a writer to its own standard input and never see that input end.
    SetHandleInformation(childReads ? writing.handle : reading.handle, HANDLE_FLAG_INHERIT, 0);
}

RunResult run(const std::vector<std::string> &arguments, const Launch &launch) {
    // A job object limits memory and time, not the size of a file.
    if (launch.maxFileBytes > 0) throw std::runtime_error("Windows has no limit on the size of a file written");
    if (launch.maxMemoryBytes > 0) throw std::runtime_error("the memory limit is set through POSIX's setrlimit");
    // Numbers the runs of this process so that each has its own capture files. The first name
    // advances the counter and the second reuses it, giving run1.out with run1.err.
    static int runs = 0;
    const std::string outPath = tempPath("run" + std::to_string(++runs) + ".out");
    const std::string errPath = tempPath("run" + std::to_string(runs) + ".err");

    // The inner conversion comes first because "/work/a" has no drive, and absolute() would place
    // it on the current one.
    const std::string program = nativePath(std::filesystem::absolute(nativePath(launch.program)).string());
    std::string commandLine = quoteArgument(program);
    for (const std::string &argument : arguments) commandLine += " " + quoteArgument(argument);

    Handle input, inputSource, output, outputReader, errors;
    if (launch.pipedInput != nullptr) {
        makePipe(input, inputSource, true);
    } else {
        openFor(input, launch.stdinPath.empty() ? "NUL" : launch.stdinPath, false);
    }
    if (launch.stdoutPipeClosed || launch.stdoutPipeRead) {
        makePipe(outputReader, output, false);
    } else {
        openFor(output, launch.stdoutPath.empty() ? outPath : launch.stdoutPath, true);
    }
    if (launch.stdoutPipeClosed) outputReader.close();  // no reader, before the program can write anything
    if (!launch.errorsWithOutput) openFor(errors, errPath, true);

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.handle;
    startup.hStdOutput = output.handle;
    // "2>&1": the one handle for both, so that the two streams share its place in the file.
    startup.hStdError = launch.errorsWithOutput ? output.handle : errors.handle;
    PROCESS_INFORMATION child = {};
    const std::string directory = nativePath(launch.workingDirectory);
    // The program is named separately from the command line, so blanks in its path cannot split
    // it. The fifth flag, TRUE, lets the child inherit the handles marked for it.
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        directory.empty() ? nullptr : directory.c_str(), &startup, &child)) {
        throw std::runtime_error("cannot start " + program + ": error " + std::to_string(GetLastError()));
    }
    CloseHandle(child.hThread);
    // The child has its own copies now. While this process kept the writing end of the output pipe
    // open, the read loop below would never reach the pipe's end.
    input.close();
    output.close();
    errors.close();
    std::string piped;
    if (launch.stdoutPipeRead) {
        // Read while the program runs, so that it never waits on a full pipe. The pipe ends
        // (ERROR_BROKEN_PIPE) once the program, the last holder of its writing end, is gone.
        char block[4096];
        DWORD got = 0;
        while (ReadFile(outputReader.handle, block, sizeof block, &got, nullptr)) piped.append(block, got);
        if (GetLastError() != ERROR_BROKEN_PIPE) throw std::runtime_error("cannot read the output pipe");
        outputReader.close();
    }
    if (launch.pipedInput != nullptr) {
        // The program may stop reading early; a write that finds the pipe closed just ends.
        const std::vector<std::uint8_t> &bytes = *launch.pipedInput;
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            DWORD written = 0;
            // Pieces of at most 65536 bytes keep the size within a DWORD however large the input
            // is.
            const auto size = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - sent, 1 << 16));
            if (!WriteFile(inputSource.handle, bytes.data() + sent, size, &written, nullptr) || written == 0) break;
            sent += written;
        }
        // Closing the writing end is what tells the program that its input is over; it has to come
        // before the wait, or a program reading to the end would never finish.
        inputSource.close();
    }
    DWORD exitCode = 0;
    const bool waited =
        WaitForSingleObject(child.hProcess, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(child.hProcess, &exitCode);
    CloseHandle(child.hProcess);
    if (!waited) throw std::runtime_error("cannot wait for " + program);

    RunResult result;
    // The raw Windows exit code, not 128 plus a signal. A program ended by an access violation,
    // 0xC0000005, shows up as -1073741819.
    result.status = static_cast<int>(exitCode);
    const char *const outputName = launch.errorsWithOutput ? "standard output and standard error" : "standard output";
    if (launch.stdoutPipeRead) {
        result.out = fromTextStream(piped, outputName);
    } else if (launch.stdoutPath.empty() && !launch.stdoutPipeClosed) {
        result.out = fromTextStream(readFile(outPath), outputName);
    }
    result.err = launch.errorsWithOutput ? "" : fromTextStream(readFile(errPath), "standard error");
    // With a pipe or a given stdoutPath this file was never made; remove just returns false for a
    // missing file.
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return result;
}

#else

RunResult run(const std::vector<std::string> &arguments, const Launch &launch) {
    static int runs = 0;
    const std::string outPath = tempPath("run" + std::to_string(++runs) + ".out");
    const std::string errPath = tempPath("run" + std::to_string(runs) + ".err");

    // Built before the fork, so the child has nothing to allocate. The pointers lead into program
    // and copies, which must not be changed or resized after data() has been taken.
    std::vector<char *> argv;
    // Made absolute here because the child may change directory before execv, which would alter
    // what a relative path means.
    std::string program = std::filesystem::absolute(launch.program).string();
    argv.push_back(program.data());
    std::vector<std::string> copies(arguments);
    for (std::string &argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);

    int input[2] = {-1, -1};
    if (launch.pipedInput != nullptr && pipe(input) != 0) throw std::runtime_error("pipe");
    int output[2] = {-1, -1};
    if (launch.stdoutPipeClosed || launch.stdoutPipeRead) {
        if (pipe(output) != 0) throw std::runtime_error("pipe");
    }
    if (launch.stdoutPipeClosed) close(output[0]);  // no reader, before the program can write anything
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork");
    // The child never returns from this block: it becomes the program, or ends with 126 when a
    // setup step fails and 127 when execv does. A test that sees one of these should suspect the
    // launch first.
    if (child == 0) {
        if (launch.pipedInput != nullptr) {
            dup2(input[0], 0);
            close(input[0]);
            // The child must drop its copy of the writing end, or it would keep its own standard
            // input from ever ending.
            close(input[1]);
        } else {
            redirect(0, launch.stdinPath.empty() ? "/dev/null" : launch.stdinPath, O_RDONLY);
        }
        if (launch.stdoutPipeRead) close(output[0]);
        if (launch.stdoutPipeClosed || launch.stdoutPipeRead) {
            dup2(output[1], 1);
            close(output[1]);
        } else {
            redirect(1, launch.stdoutPath.empty() ? outPath : launch.stdoutPath, O_WRONLY | O_CREAT | O_TRUNC);
        }
        if (launch.errorsWithOutput) {
            // Has to follow the setup of descriptor 1. Duplicating it shares one file position, so
            // the streams append after each other; opening the file twice would let them overwrite
            // one another.
            dup2(1, 2);
        } else {
            redirect(2, errPath, O_WRONLY | O_CREAT | O_TRUNC);
        }
        if (!launch.workingDirectory.empty() && chdir(launch.workingDirectory.c_str()) != 0) _exit(126);
        // The program starts as a shell would start it, whatever this process ignores.
        std::signal(SIGPIPE, SIG_DFL);
        if (launch.maxFileBytes > 0) {
            // Writing past the limit then fails with EFBIG, as on a full disk.
            const rlimit limit{static_cast<rlim_t>(launch.maxFileBytes), static_cast<rlim_t>(launch.maxFileBytes)};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
            // Also carried across execv. With the default action, the signal sent at the limit
            // would kill the program before it could see the failed write.
            std::signal(SIGXFSZ, SIG_IGN);
        }
        if (launch.maxMemoryBytes > 0) {
            // An allocation past the limit then fails, as when the machine's memory runs out.
            const rlimit limit{static_cast<rlim_t>(launch.maxMemoryBytes), static_cast<rlim_t>(launch.maxMemoryBytes)};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (launch.stdoutPipeClosed) close(output[1]);
    std::string piped;
    // Output is drained to its end before any piped input is sent, so a launch sets only one of
    // the two, as the callers below do.
    if (launch.stdoutPipeRead) {
        // Read while the program runs, so that it never waits on a full pipe.
        close(output[1]);
        char block[4096];
        for (ssize_t got; (got = read(output[0], block, sizeof block)) != 0;) {
            if (got < 0) throw std::runtime_error("read");
            piped.append(block, static_cast<std::size_t>(got));
        }
        close(output[0]);
    }
    if (launch.pipedInput != nullptr) {
        // With its own reading end still open, the parent would count as a reader, and writing to
        // a program that has stopped would block on a full pipe instead of failing.
        close(input[0]);
        // The program may stop reading early; a write that finds the pipe closed just ends.
        std::signal(SIGPIPE, SIG_IGN);
        const std::vector<std::uint8_t> &bytes = *launch.pipedInput;
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t written = write(input[1], bytes.data() + sent, bytes.size() - sent);
            if (written <= 0) break;
            // A write to a pipe may take fewer bytes than offered, so the loop continues from what
            // was accepted.
            sent += static_cast<std::size_t>(written);
        }
        close(input[1]);
    }
    int waited = 0;
    if (waitpid(child, &waited, 0) != child) throw std::runtime_error("waitpid");
    RunResult result;
    // Maps a signal the way a shell does: an exit with 3 gives 3, a death by SIGKILL (9) gives
    // 137.
    result.status = WIFEXITED(waited) ? WEXITSTATUS(waited) : 128 + WTERMSIG(waited);
    if (launch.stdoutPipeRead) {
        result.out = piped;
    } else if (launch.stdoutPath.empty() && !launch.stdoutPipeClosed) {
        result.out = readFile(outPath);
    }
    result.err = launch.errorsWithOutput ? "" : readFile(errPath);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return result;
}

#endif

}  // namespace

RunResult runProgram(const std::vector<std::string> &arguments, const std::string &stdinPath,
                     const std::string &stdoutPath, const std::string &workingDirectory) {
    return runCommand(VELMORA_PROGRAM, arguments, stdinPath, stdoutPath, workingDirectory);
}

RunResult runCommand(const std::string &program, const std::vector<std::string> &arguments,
                     const std::string &stdinPath, const std::string &stdoutPath,
                     const std::string &workingDirectory) {
    Launch launch;
    launch.program = program;
    launch.stdinPath = stdinPath;
    launch.stdoutPath = stdoutPath;
    launch.workingDirectory = workingDirectory;
    return run(arguments, launch);
}

RunResult runProgramPiped(const std::vector<std::string> &arguments, const std::vector<std::uint8_t> &input) {
    return runCommandPiped(VELMORA_PROGRAM, arguments, input);
}

RunResult runCommandPiped(const std::string &program, const std::vector<std::string> &arguments,
                          const std::vector<std::uint8_t> &input) {
    Launch launch;
    launch.program = program;
    // Taking the caller's address is enough, since run comes back only after the child has ended.
    launch.pipedInput = &input;
    return run(arguments, launch);
}

RunResult runProgramIntoClosedPipe(const std::vector<std::string> &arguments) {
    return runCommandIntoClosedPipe(VELMORA_PROGRAM, arguments);
}

RunResult runCommandIntoClosedPipe(const std::string &program, const std::vector<std::string> &arguments) {
    Launch launch;
    launch.program = program;
    launch.stdoutPipeClosed = true;
    return run(arguments, launch);
}

// A limit of 0 means no limit in Launch, so the smallest room that can be asked for is 1 byte.
RunResult runCommandOnFullDisk(const std::string &program, const std::vector<std::string> &arguments,
                               std::size_t maxFileBytes) {
    Launch launch;
    launch.program = program;
    launch.maxFileBytes = maxFileBytes;
    return run(arguments, launch);
}

// As with the file limit, 0 sets no limit at all.
RunResult runCommandInMemory(const std::string &program, const std::vector<std::string> &arguments,
                             const std::string &stdinPath, std::size_t maxMemoryBytes) {
    Launch launch;
    launch.program = program;
    launch.stdinPath = stdinPath;
    launch.maxMemoryBytes = maxMemoryBytes;
    return run(arguments, launch);
}

RunResult runProgramOneStream(const std::vector<std::string> &arguments, bool throughPipe) {
    Launch launch;
    launch.program = VELMORA_PROGRAM;
    launch.stdoutPipeRead = throughPipe;
    launch.errorsWithOutput = true;
    return run(arguments, launch);
}

std::string readingLines(int channels) {
    return "Reading mod...\n" + std::to_string(channels) +
           " channels detected.\n"
           "Reading sample volumes...\n"
           "Reading pattern information...\n"
           "Reading patterns...\n";
}

ModDescription simpleModule() {
    ModDescription module;
    module.samples = {{100, 64}};
    module.order = {0};
    return module;
}

// Code 1 is the lowest note, hence the subtraction before dividing: code 25 gives 24, letter 0 and
// octave 2, so "C-2"; code 60 gives 59, letter 11 and octave 4, so "B-4".
std::uint16_t codePeriod(int code) {
    static const char *const letters[] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};
    return notePeriod(letters[(code - 1) % 12] + std::to_string((code - 1) / 12));
}

// Splits the text into lines first, then reads each one. Bad input never stops it: wellFormed
// turns false and reading goes on, so a failing test still shows the events around the fault.
PlayText decodePlay(const std::string &text) {
    PlayText decoded;
    std::size_t start = 0;
    // The comparison includes the end, so text ending in a newline yields one more, empty line:
    // "a\n" gives "a" and "". Empty text gives a single empty line.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        decoded.lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    for (const std::string &line : decoded.lines) {
        if (line.empty() || line == "#cycle 4") continue;
        if (line[0] == '/') {
            // Takes the line in pairs, so "/i/i" counts two moves. A pair that is not "/i", or a
            // single character left at the end, still counts but clears wellFormed.
            for (std::size_t i = 0; i < line.size(); i += 2) {
                if (line.compare(i, 2, "/i") != 0) decoded.wellFormed = false;
                ++decoded.idleMoves;
            }
            continue;
        }
        if (line.rfind("#play ", 0) != 0) {
            decoded.wellFormed = false;
            continue;
        }
        // Declared inside the loop over lines, so octave shifts and lengths do not carry over to
        // the next #play line. The octave is relative to the middle one, and 6 is the length of
        // "#play ".
        int octave = 0;
        int duration = 1;
        for (std::size_t i = 6; i < line.size(); ++i) {
            const char c = line[i];
            const std::string lengths = "tsiqhw";
            const std::string letters = "c d ef g a b";  // semitone of each letter
            if (c == '+') {
                ++octave;
            } else if (c == '-') {
                --octave;
            } else if (lengths.find(c) != std::string::npos) {
                // The position in lengths is the power of two: t is 1 thirty-second, s 2, i 4, q
                // 8, h 16 and w 32. It stays in effect for the following notes and rests.
                duration = 1 << lengths.find(c);
                while (i + 1 < line.size() && line[i + 1] == '.') {
                    // Each dot adds half of the length so far, in whole numbers: q. is 12 and q..
                    // is 18, while t. stays 1.
                    duration += duration / 2;
                    ++i;
                }
            } else if (c == 'x') {
                decoded.events.push_back({0, duration});
            } else if (c != ' ' && letters.find(c) != std::string::npos) {
                int semitone = static_cast<int>(letters.find(c));
                if (i + 1 < line.size() && line[i + 1] == '#') {
                    ++semitone;
                    ++i;
                }
                // Two octaves are added because the middle octave starts at code 25: c without
                // shifts gives 2 * 12 + 0 + 1 = 25, and +d# gives 3 * 12 + 3 + 1 = 40.
                decoded.events.push_back({(octave + 2) * 12 + semitone + 1, duration});
            } else {
                decoded.wellFormed = false;
            }
        }
    }
    return decoded;
}

// Uses one fixed file name and empties it on opening, so work must not call this function itself.
std::string captureWrites(const std::function<void(PlayWriter &)> &work, WriterState *after) {
    // Not std::tmpfile(): Windows makes that file in the root of the current drive, where a
    // user may not write.
    const std::string path = tempPath("captured-writes");
    std::FILE *file = std::fopen(path.c_str(), "wb+");
    if (file == nullptr) throw std::runtime_error("cannot open " + path);
    {
        // The block ends the writer's life before the file is read back and closed.
        PlayWriter writer(file);
        work(writer);
        // The flush comes before the state is taken, so after describes the writer with its
        // pending output handed over.
        writer.flush();
        if (after != nullptr) {
            *after = {writer.octave(), writer.lastDuration(), writer.lineLength(), writer.pendingTime(),
                      writer.bytesWritten()};
        }
    }
    std::fflush(file);
    std::string text;
    std::rewind(file);
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    // Closed before removal, because Windows does not remove a file that stdio still holds open.
    std::fclose(file);
    std::filesystem::remove(path);
    return text;
}

// GoogleTest finds this by argument-dependent lookup and prints events in failure messages as
// "(25, 4)" instead of raw bytes.
void PrintTo(const PlayEvent &event, std::ostream *out) { *out << '(' << event.code << ", " << event.duration << ')'; }
