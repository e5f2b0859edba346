#include "support.hpp"

#include "playwriter.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

struct TempDirectory {
    std::string path;
    pid_t owner = getpid();
    TempDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
        path = pattern;
    }
    // A death test's child ends through exit() too; the directory belongs to the process
    // that made it, whose later tests still use it.
    ~TempDirectory() {
        if (getpid() != owner) return;
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

const std::string &tempDirectory() {
    static TempDirectory directory;
    return directory.path;
}

void redirect(int fd, const std::string &path, int flags) {
    const int opened = open(path.c_str(), flags, 0644);
    if (opened < 0) _exit(126);
    dup2(opened, fd);
    close(opened);
}

}  // namespace

std::string tempPath(const std::string &name) { return tempDirectory() + "/" + name; }

std::string writeModule(const std::string &name, const ModDescription &description) {
    return writeBytes(name, buildModule(description));
}

std::string writeBytes(const std::string &name, const std::vector<std::uint8_t> &bytes) {
    const std::string path = tempPath(name);
    writeFile(path, bytes);
    return path;
}

std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool fileExists(const std::string &path) { return std::filesystem::exists(path); }

namespace {

// How the child's standard streams are set up before the program starts.
struct Launch {
    std::string program;
    std::string stdinPath;      // empty: /dev/null
    std::string stdoutPath;     // empty: a temporary file, read back into RunResult::out
    std::string workingDirectory;
    const std::vector<std::uint8_t> *pipedInput = nullptr;  // standard input a pipe carrying these
    bool stdoutPipeClosed = false;  // standard output a pipe nobody reads
    unsigned long maxFileBytes = 0;  // a limit on the size of any file written, 0 = none
    bool stdoutPipeRead = false;    // standard output a pipe read to its end into RunResult::out
    bool errorsWithOutput = false;  // standard error where standard output goes, as "2>&1"
};

RunResult run(const std::vector<std::string> &arguments, const Launch &launch) {
    static int runs = 0;
    const std::string outPath = tempPath("run" + std::to_string(++runs) + ".out");
    const std::string errPath = tempPath("run" + std::to_string(runs) + ".err");

    std::vector<char *> argv;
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
    if (child == 0) {
        if (launch.pipedInput != nullptr) {
            dup2(input[0], 0);
            close(input[0]);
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
            dup2(1, 2);
        } else {
            redirect(2, errPath, O_WRONLY | O_CREAT | O_TRUNC);
        }
        if (!launch.workingDirectory.empty() && chdir(launch.workingDirectory.c_str()) != 0) _exit(126);
        // The program starts as a shell would start it, whatever this process ignores.
        std::signal(SIGPIPE, SIG_DFL);
        if (launch.maxFileBytes > 0) {
            // Writing past the limit then fails with EFBIG, as on a full disk.
            const rlimit limit{launch.maxFileBytes, launch.maxFileBytes};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
            std::signal(SIGXFSZ, SIG_IGN);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (launch.stdoutPipeClosed) close(output[1]);
    std::string piped;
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
        close(input[0]);
        // The program may stop reading early; a write that finds the pipe closed just ends.
        std::signal(SIGPIPE, SIG_IGN);
        const std::vector<std::uint8_t> &bytes = *launch.pipedInput;
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t written = write(input[1], bytes.data() + sent, bytes.size() - sent);
            if (written <= 0) break;
            sent += static_cast<std::size_t>(written);
        }
        close(input[1]);
    }
    int waited = 0;
    if (waitpid(child, &waited, 0) != child) throw std::runtime_error("waitpid");
    RunResult result;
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

RunResult runCommandOnFullDisk(const std::string &program, const std::vector<std::string> &arguments,
                               unsigned long maxFileBytes) {
    Launch launch;
    launch.program = program;
    launch.maxFileBytes = maxFileBytes;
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

std::uint16_t codePeriod(int code) {
    static const char *const letters[] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};
    return notePeriod(letters[(code - 1) % 12] + std::to_string((code - 1) / 12));
}

PlayText decodePlay(const std::string &text) {
    PlayText decoded;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        decoded.lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    for (const std::string &line : decoded.lines) {
        if (line.empty() || line == "#cycle 4") continue;
        if (line[0] == '/') {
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
                duration = 1 << lengths.find(c);
                while (i + 1 < line.size() && line[i + 1] == '.') {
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
                decoded.events.push_back({(octave + 2) * 12 + semitone + 1, duration});
            } else {
                decoded.wellFormed = false;
            }
        }
    }
    return decoded;
}

void resetWriter() {
    octave = 0;
    lastDuration = 1;
    lineLength = MAX_LINE_LENGTH;
    pendingTime = 0;
    playBytesWritten = 0;
}

std::string captureWrites(const std::function<void()> &work) {
    std::FILE *file = std::tmpfile();
    if (file == nullptr) throw std::runtime_error("tmpfile");
    playOutput = file;
    work();
    flushPlayText();
    playOutput = stdout;
    std::fflush(file);
    std::string text;
    std::rewind(file);
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    std::fclose(file);
    return text;
}

void PrintTo(const PlayEvent &event, std::ostream *out) { *out << '(' << event.code << ", " << event.duration << ')'; }
