#include "cli/velmora-survey/program.hpp"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "lib/mod/module.hpp"
#include "lib/base/outputfile.hpp"
#include "lib/picture/image.hpp"
#include "lib/survey/roll.hpp"
#include "lib/survey/survey.hpp"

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

// The picture appears whole or not at all.
Failure writeRoll(const Settings &settings, const SongSurvey &song) {
    // Writing over the module would destroy the author's only copy of the song.
    std::error_code ignored;
    if (std::filesystem::equivalent(settings.input, settings.roll, ignored)) {
        return Failure("Output file is the module file.");
    }
    const std::vector<std::uint8_t> png = picture::encodePng(drawRoll(song));
    if (png.empty()) return Failure("Out of memory.");
    OutputFile file;
    if (!file.open(settings.roll)) return Failure("Could not open file for output.");
    file.write(png.data(), png.size());
    if (!file.commit()) return Failure("Could not write output.");
    return Failure();
}

// Everything the run holds on the heap is freed when it returns: nothing went wrong when the
// run is complete. The module is read as velmora reads it, every channel at once: the same
// failures end the run with the same messages.
Failure runSurvey(const Settings &settings) {
    SongSurvey song;
    {
        Song whole;
        if (Failure failure = readWholeSong(settings.input, whole)) return failure;
        song = surveySong(whole);
    }
    if (settings.roll != nullptr) {
        if (Failure failure = writeRoll(settings, song)) return failure;
    }
    std::fputs(surveyTable(song).c_str(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) return Failure("Could not write output.");
    return Failure();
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
    ignoreBrokenPipe();
    Settings settings;
    switch (parseCommandLine(argc, argv, settings)) {
        case CommandLine::Help: std::fputs(USAGE_TEXT, stdout); return EXIT_DONE;
        case CommandLine::Malformed: std::fputs(USAGE_TEXT, stdout); return EXIT_MISUSED;
        case CommandLine::Run: break;
    }

    if (Failure failure = runSurvey(settings)) return reportFailure(failure);
    return EXIT_DONE;
}

}  // namespace survey
