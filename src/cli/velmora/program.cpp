#include "cli/velmora/program.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "lib/convert/slotstream.hpp"
#include "lib/mod/modfile.hpp"
#include "lib/convert/playwriter.hpp"

namespace {

// The module, open from the start of the reading stage until its patterns are read.
ModStream inputFile;

// The -o file, open from the start of the conversion until the end of the run.
std::FILE *outputFile = nullptr;

const char *const USAGE_TEXT =
    "velmora - Converts .mod music to the equivalent ZZT-OOP #play commands\n"
    "Usage: velmora file.mod [options]\n"
    "Options:\n"
    "  -c N     Include channel number N in the conversion. No more than 2 channels\n"
    "           may be included.\n"
    "  --fast   Makes the conversion play twice as fast as it normally would. Notes\n"
    "           may be dropped if multiple channels are in the conversion.\n"
    "           Cannot be combined with --slow.\n"
    "  --help   Print this page.\n"
    "  -o FILE  Write the ZZT-OOP code to the specified file.\n"
    "  --slow   Makes the conversion play half as fast as it normally would.\n"
    "           Cannot be combined with --fast.\n";

bool same(const char *argument, const char *option) { return std::strcmp(argument, option) == 0; }

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Writes the ZZT-OOP text of the whole song, to the -o file if there is one. Until the file
// is open, standard output is the console, where the progress lines went.
void convertSong(char **argv, const RunSettings &settings) {
    std::printf("Converting to ZZT-OOP...\n\n");
    std::fflush(stdout);
    if (settings.outputArg > 0) {
        const char *path = argv[settings.outputArg];
        // Writing over the module would destroy the user's only copy of the song.
        std::error_code ignored;
        if (std::filesystem::equivalent(argv[1], path, ignored)) error("Output file is the module file.");
        outputFile = std::fopen(path, "w");
        if (outputFile == nullptr) error("Could not open file for output.");
        playOutput = outputFile;
    }

    writeSong(currentMod, settings.channel2 >= 1, settings.speed);
}

// ZZT keeps a board with all its objects and their code in one buffer of this many bytes and
// does not check for overflow: longer code corrupts the game's memory when it is loaded.
constexpr unsigned long BOARD_CAPACITY = 20000;

// A full disk or a closed pipe must not pass for a finished conversion. With -o the message
// goes to the console; without, standard output is the stream that failed, and error() falls
// back on standard error.
void finishOutput() {
    if (outputFile != nullptr) {
        const bool failed = std::ferror(outputFile) != 0;
        const bool closeFailed = std::fclose(outputFile) != 0;
        outputFile = nullptr;
        playOutput = stdout;
        if (failed || closeFailed) error("Could not write output.");
    } else if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        error("Could not write output.");
    }
}

// Ending the process would close the module too; closing it here leaves nothing behind for a
// memory checker to report.
void releaseRun() {
    if (inputFile.file != nullptr) closeModStream(inputFile);
    freePatterns(currentMod);
}

}  // namespace

void writeSong(Mod &mod, bool twoChannels, SpeedMode speed) {
    writePlayText("#cycle 4");
    for (int position = 0; position < mod.songLength; ++position) {
        writeNote(NOTE_REST, 0);
        PatternBuffer *buffer = mod.patterns[mod.order[position]];
        if (twoChannels) {
            convertPattern2(buffer, speed);
        } else {
            convertPattern1(buffer, speed);
        }
    }
    writePlayText("\n");
    flushPlayText();
}

std::int8_t parseChannelNumber(const char *text) {
    while (isBlank(*text)) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    // Only the value modulo 256 survives the narrowing, so keep just that: a digit string of
    // any length gives the exact result.
    unsigned value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) value = (value * 10 + unsigned(*text - '0')) % 256;
    if (negative) value = (256 - value) % 256;
    return static_cast<std::int8_t>(value > 127 ? int(value) - 256 : int(value));
}

CommandLine parseCommandLine(int argc, const char *const *argv, RunSettings &settings) {
    for (int i = 1; i < argc; ++i) {
        if (same(argv[i], "--help")) return CommandLine::Help;
    }

    RunSettings parsed;
    // Arguments the line needs: the program's name and the module, plus one per speed
    // option and two per option with a value. Falls short of argc only when the module
    // file name is missing.
    int expectedArgs = 2;
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        if (same(argument, "--slow")) {
            if (parsed.speed == SPEED_FAST) return CommandLine::Malformed;
            parsed.speed = SPEED_SLOW;
            expectedArgs += 1;
        } else if (same(argument, "--fast")) {
            if (parsed.speed == SPEED_SLOW) return CommandLine::Malformed;
            parsed.speed = SPEED_FAST;
            expectedArgs += 1;
        } else if (same(argument, "-c")) {
            if (i + 1 == argc) return CommandLine::Malformed;
            const std::int8_t channel = parseChannelNumber(argv[i + 1]);
            if (parsed.channel1 == -1) {
                parsed.channel1 = channel;
            } else if (parsed.channel2 == -1) {
                parsed.channel2 = channel;
            } else {
                return CommandLine::Malformed;
            }
            if (channel < 1) return CommandLine::Malformed;
            expectedArgs += 2;
            ++i;
        } else if (same(argument, "-o")) {
            if (i + 1 == argc || parsed.outputArg != -1) return CommandLine::Malformed;
            parsed.outputArg = i + 1;
            expectedArgs += 2;
            ++i;
        } else if (i != 1) {
            return CommandLine::Malformed;
        }
    }

    if (expectedArgs > argc) return CommandLine::Malformed;
    if (parsed.channel1 < 1) parsed.channel1 = 1;
    if (parsed.channel1 == parsed.channel2) return CommandLine::Malformed;
    settings = parsed;
    return CommandLine::Run;
}

void printUsage(int status) {
    std::fputs(USAGE_TEXT, stdout);
    std::exit(status);
}

int velmoraMain(int argc, char **argv) {
#ifdef SIGPIPE
    // A reader that goes away must show up as a failed write, reported at the end, instead of
    // killing the run silently.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    setFailureCleanup(releaseRun);
    RunSettings settings;
    switch (parseCommandLine(argc, argv, settings)) {
        case CommandLine::Help: printUsage(EXIT_DONE);
        case CommandLine::Malformed: printUsage(EXIT_MISUSED);
        case CommandLine::Run: break;
    }

    if (!openModStream(inputFile, argv[1])) error("Could not open file.");
    // Each progress line comes as its stage begins, so a failure shows how far reading got.
    std::printf("Reading mod...\n");
    readModTag(inputFile, currentMod);
    std::printf("%d channels detected.\n", currentMod.channels);
    std::printf("Reading sample volumes...\n");
    readSampleHeaders(inputFile, currentMod, nullptr);
    std::printf("Reading pattern information...\n");
    readOrderTable(inputFile, currentMod);
    // Signed comparisons: a channel2 of -1 never fails.
    if (settings.channel1 > currentMod.channels || settings.channel2 > currentMod.channels) {
        error("Specified channel does not exist.");
    }
    std::printf("Reading patterns...\n");
    readModPatterns(inputFile, currentMod, settings.channel1, settings.channel2);
    closeModStream(inputFile);

    convertSong(argv, settings);
    finishOutput();
    if (playBytesWritten > BOARD_CAPACITY) {
        std::fprintf(stderr,
                     "Warning: the ZZT-OOP code is %lu bytes; a ZZT board holds at most %lu, so it will not fit "
                     "on one board.\n",
                     static_cast<unsigned long>(playBytesWritten), BOARD_CAPACITY);
    }
    freePatterns(currentMod);
    return EXIT_DONE;
}
