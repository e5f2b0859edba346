// Runs the whole program on one fuzz input: velmora_fuzz INPUT. The input is split as
// fuzzinput.hpp describes into a command line and a module file, and velmoraMain runs on them
// once, ending the process through exit() or a return as the program does. Built for AFL++'s
// fork server, so every run is a fresh process.
//
// The module, the -o files and anything else the run creates live in a directory of the
// process's own, removed when the process ends. Standard output goes to /dev/null, or to
// /dev/full when the input asks for it; with VELMORA_FUZZ_VERBOSE set, the command line is
// printed on standard error and standard output is left as it is unless it is to be /dev/full,
// to see what a saved input does.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "cli/velmora/program.hpp"
#include "fuzzinput.hpp"

namespace {

namespace fs = std::filesystem;

const char *const MODULE_NAME = "song.mod";
const char *const OUTPUT_NAME = "out.txt";

// Set once the run's directory exists; removed by removeRunDirectory when the process exits.
char runDirectory[4096];

void removeRunDirectory() {
    if (runDirectory[0] == '\0') return;
    // Leave the directory before removing it.
    if (chdir("/") != 0) return;
    std::error_code ignored;
    fs::remove_all(runDirectory, ignored);
}

std::vector<unsigned char> readInput(const char *path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "velmora_fuzz: cannot read %s\n", path);
        std::exit(2);
    }
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Makes an empty directory for this process, named after its id, and enters it.
fs::path makeRunDirectory() {
    std::error_code error;
    fs::path base = fs::temp_directory_path(error);
    if (error) base = "/tmp";
    // Of one width whatever the id, so that no run takes other paths than another for its name.
    char name[32];
    std::snprintf(name, sizeof name, "velmora-fuzz-%010ld", static_cast<long>(getpid()));
    const fs::path directory = base / name;
    // A process of the same id that was killed may have left it behind.
    fs::remove_all(directory, error);
    if (!fs::create_directory(directory, error) || directory.native().size() >= sizeof runDirectory) {
        std::fprintf(stderr, "velmora_fuzz: cannot make %s\n", directory.c_str());
        std::exit(2);
    }
    std::strcpy(runDirectory, directory.c_str());
    std::atexit(removeRunDirectory);
    if (chdir(runDirectory) != 0) {
        std::fprintf(stderr, "velmora_fuzz: cannot enter %s\n", runDirectory);
        std::exit(2);
    }
    return directory;
}

// A pipe that holds the module bytes, as much of them as it takes, with its writer closed;
// gives the path of its read end. The pipe asks for 1 MiB, more than any module or code the
// program writes, so that "-o" to it does not wait for a reader either.
std::string makeModulePipe(const unsigned char *bytes, std::size_t size) {
    int ends[2];
    if (pipe(ends) != 0) {
        std::perror("velmora_fuzz: pipe");
        std::exit(2);
    }
    fcntl(ends[1], F_SETPIPE_SZ, 1 << 20);
    fcntl(ends[1], F_SETFL, O_NONBLOCK);
    while (size > 0) {
        const ssize_t written = write(ends[1], bytes, size);
        if (written <= 0) break;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    close(ends[1]);
    return "/dev/fd/" + std::to_string(ends[0]);
}

// The words of one run, with the paths behind the '@' words.
class WordResolver {
public:
    WordResolver(fs::path directory, const unsigned char *module, std::size_t moduleSize)
        : directory_(std::move(directory)), module_(module), moduleSize_(moduleSize) {}

    std::string resolve(const char *word) {
        if (std::strcmp(word, "@module") == 0) return (directory_ / MODULE_NAME).string();
        if (std::strcmp(word, "@module-relative") == 0) return MODULE_NAME;
        if (std::strcmp(word, "@output") == 0) return (directory_ / OUTPUT_NAME).string();
        if (std::strcmp(word, "@directory") == 0) return directory_.string();
        if (std::strcmp(word, "@pipe") == 0) {
            if (pipePath_.empty()) pipePath_ = makeModulePipe(module_, moduleSize_);
            return pipePath_;
        }
        return word;
    }

private:
    fs::path directory_;
    const unsigned char *module_;
    std::size_t moduleSize_;
    std::string pipePath_;
};

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: velmora_fuzz INPUT\n");
        return 2;
    }
    const std::vector<unsigned char> input = readInput(argv[1]);
    const fs::path directory = makeRunDirectory();

    const unsigned char control = input.empty() ? 0 : input[0];
    const bool freeFirst = (control & FREE_FIRST_ARGUMENT) != 0;
    const bool outputFails = (control & OUTPUT_TO_FULL_DEVICE) != 0;
    const std::size_t wordBytes = input.empty() ? 0 : input.size() - 1;
    std::size_t wordCount = control & WORD_COUNT_MASK;
    if (wordCount > wordBytes) wordCount = wordBytes;
    const std::size_t moduleStart = input.empty() ? 0 : 1 + wordCount;
    const unsigned char *module = input.data() + moduleStart;
    const std::size_t moduleSize = input.size() - moduleStart;

    WordResolver words(directory, module, moduleSize);
    std::vector<std::string> arguments{"velmora"};
    if (!freeFirst) arguments.push_back((directory / MODULE_NAME).string());
    for (std::size_t i = 1; i <= wordCount; ++i) {
        arguments.push_back(words.resolve(ARGUMENT_WORDS[input[i] % ARGUMENT_WORD_COUNT]));
    }

    {
        std::ofstream file(MODULE_NAME, std::ios::binary);
        file.write(reinterpret_cast<const char *>(module), static_cast<std::streamsize>(moduleSize));
        if (!file) {
            std::fprintf(stderr, "velmora_fuzz: cannot write the module file\n");
            return 2;
        }
    }

    const bool verbose = std::getenv("VELMORA_FUZZ_VERBOSE") != nullptr;
    if (verbose) {
        std::fputs("velmora_fuzz: running", stderr);
        for (const std::string &argument : arguments) std::fprintf(stderr, " '%s'", argument.c_str());
        std::fputs(outputFails ? " > /dev/full\n" : "\n", stderr);
    }
    if (outputFails || !verbose) {
        const char *const sink = outputFails ? "/dev/full" : "/dev/null";
        const int descriptor = open(sink, O_WRONLY);
        if (descriptor < 0 || dup2(descriptor, STDOUT_FILENO) < 0) {
            std::fprintf(stderr, "velmora_fuzz: cannot send standard output to %s\n", sink);
            return 2;
        }
        close(descriptor);
    }

    std::vector<char *> pointers;
    for (std::string &argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    return velmoraMain(static_cast<int>(arguments.size()), pointers.data());
}
