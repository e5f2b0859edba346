#include "cli/velmora-survey/program.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "lib/input/module.hpp"
#include "lib/base/outputfile.hpp"
#include "lib/listen/listen.hpp"
#include "lib/picture/image.hpp"
#include "lib/preview/wavfile.hpp"
#include "lib/survey/roll.hpp"
#include "lib/survey/survey.hpp"

namespace survey {

namespace {

const char *const USAGE_TEXT =
    "velmora-survey - Shows what each channel of a tracker module (.mod, .xm, .s3m,\n"
    ".it and every other format libxmp reads) holds, to choose the ones velmora converts\n"
    "Usage: velmora-survey MODULE [options]\n"
    "Options:\n"
    "  --roll FILE  Also draw every channel as velmora hears it, a piano roll, into\n"
    "               FILE, a PNG picture.\n"
    "  --listen N   Instead of the table, write what channel N (from 1) plays alone,\n"
    "               the other channels muted, as the tracker plays it, into the WAV\n"
    "               file of -o (16-bit mono, 44100 Hz); --listen all: every channel.\n"
    "               The module is played by libxmp, in any format libxmp reads, once:\n"
    "               to its end, or to where it first loops back.\n"
    "  -o FILE      The WAV file of --listen; -o - writes it to standard output.\n"
    "  --seconds S  With --listen, at most the first S seconds (such as 20 or 2.5).\n"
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

// The WAV file of --listen appears whole or not at all; on standard output, it is whole or the
// run fails.
Failure runListen(const Settings &settings) {
    const bool toStandardOutput = same(settings.output, "-");
    if (!toStandardOutput) {
        std::error_code ignored;
        if (std::filesystem::equivalent(settings.input, settings.output, ignored)) {
            return Failure("Output file is the module file.");
        }
        // Known before the song is played, which takes a while for a long one.
        const std::string obstacle = obstacleMessage(settings.output);
        if (!obstacle.empty()) return Failure(obstacle);
    }
    listening::ModuleSound sound;
    if (Failure failure = sound.open(settings.input, settings.channel, settings.sampleLimit)) return failure;
    if (toStandardOutput) {
        if (!binaryStandardOutput()) return Failure("Could not write output.");
        preview::StreamBytes out(stdout);
        if (Failure failure = sound.writeWav(out)) return failure;
        if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) return Failure("Could not write output.");
        return Failure();
    }
    OutputFile file;
    if (!file.open(settings.output)) return Failure("Could not open file for output.");
    preview::FileBytes out(file);
    if (Failure failure = sound.writeWav(out)) return failure;
    if (!file.commit()) return Failure("Could not write output.");
    return Failure();
}

// --listen's channel: "all", or a number from 1 written without leading zeros. Numbers past any
// module's channels stand at 10000, a channel that does not exist.
bool parseListenChannel(const char *text, int &channel) {
    if (same(text, "all")) {
        channel = listening::EVERY_CHANNEL;
        return true;
    }
    if (text[0] < '1' || text[0] > '9') return false;
    int value = 0;
    for (const char *digit = text; *digit != '\0'; ++digit) {
        if (*digit < '0' || *digit > '9') return false;
        value = std::min(value * 10 + (*digit - '0'), 10000);
    }
    channel = value;
    return true;
}

// --seconds' length: digits, with a decimal point and more digits or without, as samples at
// 44100 Hz rounded to the nearest (a half up): 2.5 seconds are 110250 samples. A length under
// half a sample is refused, as it holds no sound.
bool parseSeconds(const char *text, std::uint64_t &samples) {
    const char *at = text;
    while (*at >= '0' && *at <= '9') ++at;
    if (at == text) return false;
    if (*at == '.') {
        const char *fraction = ++at;
        while (*at >= '0' && *at <= '9') ++at;
        if (at == fraction) return false;
    }
    if (*at != '\0') return false;
    const double exact = std::strtod(text, nullptr) * preview::SAMPLE_RATE;
    // Anything longer than a WAV file holds is refused as that once the song is played.
    const double rounded = std::floor(std::min(exact, 1e18) + 0.5);
    if (rounded < 1) return false;
    samples = static_cast<std::uint64_t>(rounded);
    return true;
}

}  // namespace

CommandLine parseCommandLine(int argc, const char *const *argv, Settings &settings) {
    for (int i = 1; i < argc; ++i) {
        if (same(argv[i], "--help")) return CommandLine::Help;
    }
    Settings parsed;
    bool secondsGiven = false;
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        if (same(argument, "--roll")) {
            if (i + 1 == argc || parsed.roll != nullptr) return CommandLine::Malformed;
            parsed.roll = argv[++i];
        } else if (same(argument, "--listen")) {
            if (i + 1 == argc || parsed.listen || !parseListenChannel(argv[++i], parsed.channel)) {
                return CommandLine::Malformed;
            }
            parsed.listen = true;
        } else if (same(argument, "-o")) {
            if (i + 1 == argc || parsed.output != nullptr) return CommandLine::Malformed;
            parsed.output = argv[++i];
        } else if (same(argument, "--seconds")) {
            if (i + 1 == argc || secondsGiven || !parseSeconds(argv[++i], parsed.sampleLimit)) {
                return CommandLine::Malformed;
            }
            secondsGiven = true;
        } else if (argument[0] == '-' || parsed.input != nullptr) {
            // An unknown option, or a second file.
            return CommandLine::Malformed;
        } else {
            parsed.input = argument;
        }
    }
    if (parsed.input == nullptr) return CommandLine::Malformed;
    // --listen writes a WAV file, which -o names (a WAV file on a terminal would be noise), and
    // neither the table nor the roll; -o and --seconds belong to it.
    if (parsed.listen != (parsed.output != nullptr)) return CommandLine::Malformed;
    if (parsed.listen && parsed.roll != nullptr) return CommandLine::Malformed;
    if (secondsGiven && !parsed.listen) return CommandLine::Malformed;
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

    if (Failure failure = settings.listen ? runListen(settings) : runSurvey(settings)) return reportFailure(failure);
    return EXIT_DONE;
}

}  // namespace survey
