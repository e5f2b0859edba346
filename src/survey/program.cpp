#include "survey/program.hpp"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "lib/mod/modfile.hpp"
#include "lib/base/outputfile.hpp"
#include "picture/image.hpp"
#include "survey/roll.hpp"
#include "survey/survey.hpp"

namespace survey {

namespace {

const char *const USAGE_TEXT =
    "velmora-survey - Shows what each channel of a .mod music file holds, to choose\n"
    "the ones velmora converts\n"
    "Usage: velmora-survey file.mod [options]\n"
    "Options:\n"
    "  --roll FILE  Also draw every channel as velmora hears it, a piano roll, into\n"
    "               FILE, a PNG picture.\n"
    "  --help       Print this page.\n";

bool same(const char *argument, const char *option) { return std::strcmp(argument, option) == 0; }

// The module, open while it is read, and its cells. A failure while reading ends the process
// from inside the reader, after the cleanup has released both.
ModStream inputFile;
ModCells moduleCells;

void releaseRun() {
    if (inputFile.file != nullptr) closeModStream(inputFile);
    moduleCells = ModCells{};
}

// The picture appears whole or not at all.
const char *writeRoll(const Settings &settings, const SongSurvey &song) {
    // Writing over the module would destroy the author's only copy of the song.
    std::error_code ignored;
    if (std::filesystem::equivalent(settings.input, settings.roll, ignored)) return "Output file is the module file.";
    const std::vector<std::uint8_t> png = picture::encodePng(drawRoll(song));
    if (png.empty()) return "Out of memory.";
    OutputFile file;
    if (!file.open(settings.roll)) return "Could not open file for output.";
    file.write(png.data(), png.size());
    if (!file.commit()) return "Could not write output.";
    return nullptr;
}

// Everything the run holds on the heap is freed when it returns: null when the run is
// complete, else the message of the failure.
const char *runSurvey(const Settings &settings) {
    // The module is read as velmora reads it, every channel at once: the same failures end the
    // run with the same messages.
    if (!openModStream(inputFile, settings.input)) return "Could not open file.";
    Mod mod{};
    ModText text;
    readModInfo(inputFile, mod, &text);
    readModCells(inputFile, mod, moduleCells);
    closeModStream(inputFile);

    const SongSurvey song = surveySong(mod, text, moduleCells);
    moduleCells = ModCells{};
    if (settings.roll != nullptr) {
        if (const char *failure = writeRoll(settings, song)) return failure;
    }
    std::fputs(surveyTable(song).c_str(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) return "Could not write output.";
    return nullptr;
}

}  // namespace

CommandLine parseCommandLine(int argc, const char *const *argv, Settings &settings) {
    for (int i = 1; i < argc; ++i) {
        if (same(argv[i], "--help")) return CommandLine::Help;
    }
    Settings parsed;
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        if (same(argument, "--roll")) {
            if (i + 1 == argc || parsed.roll != nullptr) return CommandLine::Malformed;
            parsed.roll = argv[++i];
        } else if (argument[0] == '-' || parsed.input != nullptr) {
            // An unknown option, or a second file.
            return CommandLine::Malformed;
        } else {
            parsed.input = argument;
        }
    }
    if (parsed.input == nullptr) return CommandLine::Malformed;
    settings = parsed;
    return CommandLine::Run;
}

int surveyMain(int argc, char **argv) {
#ifdef SIGPIPE
    // A reader that goes away must show up as a failed write instead of killing the run.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    setFailureCleanup(releaseRun);
    Settings settings;
    switch (parseCommandLine(argc, argv, settings)) {
        case CommandLine::Help: std::fputs(USAGE_TEXT, stdout); return EXIT_DONE;
        case CommandLine::Malformed: std::fputs(USAGE_TEXT, stdout); return EXIT_MISUSED;
        case CommandLine::Run: break;
    }

    if (const char *failure = runSurvey(settings)) error(failure);
    return EXIT_DONE;
}

}  // namespace survey
