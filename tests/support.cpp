#include "support.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

struct TempDirectory {
    std::string path;
    TempDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
        path = pattern;
    }
    ~TempDirectory() {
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

RunResult runProgram(const std::vector<std::string> &arguments, const std::string &stdinPath,
                     const std::string &stdoutPath) {
    static int runs = 0;
    const std::string outPath = tempPath("run" + std::to_string(++runs) + ".out");
    const std::string errPath = tempPath("run" + std::to_string(runs) + ".err");

    std::vector<char *> argv;
    std::string program = VELMORA_PROGRAM;
    argv.push_back(program.data());
    std::vector<std::string> copies(arguments);
    for (std::string &argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork");
    if (child == 0) {
        redirect(0, stdinPath.empty() ? "/dev/null" : stdinPath, O_RDONLY);
        redirect(1, stdoutPath.empty() ? outPath : stdoutPath, O_WRONLY | O_CREAT | O_TRUNC);
        redirect(2, errPath, O_WRONLY | O_CREAT | O_TRUNC);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int waited = 0;
    if (waitpid(child, &waited, 0) != child) throw std::runtime_error("waitpid");
    RunResult result;
    result.status = WIFEXITED(waited) ? WEXITSTATUS(waited) : 128 + WTERMSIG(waited);
    result.out = stdoutPath.empty() ? readFile(outPath) : "";
    result.err = readFile(errPath);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return result;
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
