#include "cli/velmora-preview/program.hpp"

#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>
#include <vector>

#include "lib/base/failure.hpp"
#include "lib/base/inputfile.hpp"
#include "lib/base/outputfile.hpp"
#include "lib/picture/image.hpp"
#include "lib/preview/refusal.hpp"
#include "lib/preview/render.hpp"
#include "lib/preview/roll.hpp"
#include "lib/preview/summary.hpp"
#include "lib/preview/wavfile.hpp"
#include "lib/zzt/gamepass.hpp"
#include "lib/zzt/ooptext.hpp"
#include "lib/zzt/playcode.hpp"
#include "lib/zzt/startranges.hpp"

namespace preview {

namespace {

const char *const USAGE_TEXT =
    "velmora-preview - Plays the ZZT-OOP code of a music object as ZZT 3.2 would\n"
    "Usage: velmora-preview file.txt [options]\n"
    "The file holds the code of one object; - reads it from standard input.\n"
    "Options:\n"
    "  -o FILE    Write what the PC speaker plays to FILE, a WAV file (16-bit mono,\n"
    "             44100 Hz). -o - writes it to standard output, and the summary to\n"
    "             standard error.\n"
    "  --speed N  Play at game speed N, 1 (fastest) to 8 (slowest). Without it, 4,\n"
    "             ZZT's own default.\n"
    "  --roll FILE  Draw what ZZT plays as a piano roll into FILE, a PNG picture:\n"
    "             notes, drums, dropped lines in red, gaps shaded.\n"
    "  --start N  Play the WAV file and the roll from start value N, 0 to 99, of\n"
    "             ZZT's tick counter (ZZT picks one at random). Without it, 0.\n"
    "  --speeds   Print the summary for every game speed, 1 to 8, as a table, and\n"
    "             write no WAV file. Cannot be combined with -o, --roll, --speed or\n"
    "             --start.\n"
    "  --passes N Play N passes (1 to 99) of code that loops (#restart), as ZZT\n"
    "             repeats it, into the summary and the WAV file. Without it, 1.\n"
    "  --help     Print this page.\n"
    "Without -o, --roll or --speeds only the summary is printed. Its figures, and\n"
    "those of the table, are ranges over all 100 start values.\n";

bool same(const char *argument, const char *option) { return std::strcmp(argument, option) == 0; }

// ZZT plays a #play line only in part when its text is longer than it reads, and out of step
// with what follows when it asks for more events than a line holds; the preview plays what ZZT
// plays. The author hears it, and is told where the first such line is.
void warnAboutCutPlayLines(const std::string &code) {
    zzt::CutPlay cut;
    if (!zzt::firstCutPlay(code, cut)) return;
    std::string why;
    switch (cut.fit) {
        case zzt::PlayLineFit::NotPlay:
        case zzt::PlayLineFit::Whole: return;
        case zzt::PlayLineFit::TooLong:
            why = std::to_string(cut.textLength) + " characters after the command word; ZZT reads only the first " +
                  std::to_string(zzt::PLAY_TEXT_LIMIT);
            break;
        case zzt::PlayLineFit::TooManyEvents:
            why = "more than " + std::to_string(zzt::PLAY_EVENT_LIMIT) + " notes, rests and drums; ZZT keeps the first " +
                  std::to_string(zzt::PLAY_EVENT_LIMIT) +
                  " and the code of the next without its duration, which then takes the first byte of the "
                  "line queued after it as its duration and puts that line's events out of step (or is never "
                  "played when nothing follows it)";
            break;
    }
    std::fprintf(stderr,
                 "Warning: line %d is a #play line of %s, and so does the preview (the first such line). "
                 "Split it into shorter #play lines.\n",
                 cut.line, why.c_str());
}

// The failure for a file in the way of the output (a directory, a read-only file, one that
// another program has open), or none.
Failure obstacleFailure(const char *output) {
    const std::string message = obstacleMessage(output);
    return message.empty() ? Failure() : Failure(message);
}

bool toStandardOutput(const Settings &settings) { return settings.output != nullptr && same(settings.output, "-"); }

// Writing over the code would destroy the author's only copy.
bool isInput(const Settings &settings, const char *output) {
    std::error_code ignored;
    return !same(settings.input, "-") && std::filesystem::equivalent(settings.input, output, ignored);
}

Failure writeRoll(const Settings &settings, const zzt::Pass &pass) {
    OutputFile file;
    if (!file.open(settings.roll)) return Failure("Could not open file for output.");
    const std::vector<std::uint8_t> png = picture::encodePng(drawRoll(pass, settings.start));
    if (png.empty()) return Failure("Could not write output.");
    file.write(png.data(), png.size());
    if (!file.commit()) {
        if (Failure obstacle = obstacleFailure(settings.roll)) return obstacle;
        return Failure("Could not write output.");
    }
    return Failure();
}

Failure writeWav(const Settings &settings, const zzt::Pass &pass) {
    if (Failure failure = checkWavLength(pass.summary.ticks)) return failure;
    const std::uint64_t samples = tickSample(pass.summary.ticks);
    if (toStandardOutput(settings)) {
        if (!binaryStandardOutput()) return Failure("Could not write output.");
        StreamBytes out(stdout);
        WavWriter writer(out, static_cast<std::uint32_t>(samples));
        renderSpeaker(pass.changes, pass.summary.ticks, writer);
        if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) return Failure("Could not write output.");
        return Failure();
    }
    OutputFile file;
    if (!file.open(settings.output)) return Failure("Could not open file for output.");
    FileBytes out(file);
    WavWriter writer(out, static_cast<std::uint32_t>(samples));
    renderSpeaker(pass.changes, pass.summary.ticks, writer);
    if (!file.commit()) {
        // Something got in the way while the sound was rendered, or the disk is full.
        if (Failure obstacle = obstacleFailure(settings.output)) return obstacle;
        return Failure("Could not write output.");
    }
    return Failure();
}

// Everything the run holds lives here and is freed when it returns: nothing went wrong when
// the run is complete. No partial WAV is left behind.
Failure runPreview(const Settings &settings) {
    std::string text;
    if (readWholeFile(settings.input, text) != WholeFile::Read) {
        return Failure(same(settings.input, "-") ? std::string("Could not read standard input.")
                                                 : "Could not read " + std::string(settings.input) + ".");
    }
    const std::vector<std::string> lines = zzt::splitLines(text);
    const std::string code = zzt::storedCode(lines);
    if (Failure failure = checkCode(code)) return failure;
    warnAboutCutPlayLines(code);
    // Known before the sound is rendered, which takes a while for a long tune.
    for (const char *output : {toStandardOutput(settings) ? nullptr : settings.output, settings.roll}) {
        if (output == nullptr) continue;
        if (isInput(settings, output)) return Failure("Output file is the input file.");
        if (Failure obstacle = obstacleFailure(output)) return obstacle;
    }

    const auto passes = static_cast<std::uint64_t>(settings.passes);
    if (settings.allSpeeds) {
        // Speeds whose game ticks take the same fixed number of timer ticks, at every phase of
        // the DOS clock (all but 3), play alike: each such group is played once.
        std::vector<zzt::Ranges> speeds;
        for (int speed = 1; speed <= zzt::SLOWEST_SPEED; ++speed) {
            const std::string length = gameTickLength(speed);
            const bool fixed = length.find(' ') == std::string::npos;
            if (fixed && !speeds.empty() && gameTickLength(speeds.back().speed) == length) {
                speeds.push_back(speeds.back());
                speeds.back().speed = speed;
            } else {
                speeds.push_back(zzt::startRanges(code, speed, passes));
            }
        }
        if (Failure failure = checkPasses(settings.passes, speeds.front().loops)) return failure;
        std::fputs(speedsTable(speeds).c_str(), stdout);
        return Failure();
    }
    const bool record = settings.output != nullptr || settings.roll != nullptr;
    const zzt::Pass pass = zzt::runPass(code, settings.speed, record, passes, {static_cast<std::uint16_t>(settings.start), 0});
    if (Failure failure = checkPasses(settings.passes, pass.summary.loops)) return failure;
    // The size of the roll, known once the pass is played and before anything is written, so
    // that a roll that cannot be drawn leaves no WAV behind either.
    if (settings.roll != nullptr) {
        if (Failure failure = checkRollSize(pass)) return failure;
    }
    if (settings.output != nullptr) {
        if (Failure failure = writeWav(settings, pass)) return failure;
    }
    if (settings.roll != nullptr) {
        if (Failure failure = writeRoll(settings, pass)) return failure;
    }
    // With the WAV on standard output, the summary goes beside it, to standard error.
    const bool showPlayed = record || settings.startGiven;
    std::fputs(summaryText(zzt::startRanges(code, settings.speed, passes), showPlayed ? &pass.summary : nullptr, settings.start).c_str(),
               toStandardOutput(settings) ? stderr : stdout);
    return Failure();
}

}  // namespace

CommandLine parseCommandLine(int argc, const char *const *argv, Settings &settings) {
    for (int i = 1; i < argc; ++i) {
        if (same(argv[i], "--help")) return CommandLine::Help;
    }
    Settings parsed;
    bool speedGiven = false;
    bool passesGiven = false;
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        if (same(argument, "-o")) {
            if (i + 1 == argc || parsed.output != nullptr) return CommandLine::Malformed;
            parsed.output = argv[++i];
        } else if (same(argument, "--speed")) {
            if (i + 1 == argc || speedGiven) return CommandLine::Malformed;
            const char *value = argv[++i];
            if (value[0] < '1' || value[0] > '0' + zzt::SLOWEST_SPEED || value[1] != '\0') return CommandLine::Malformed;
            parsed.speed = value[0] - '0';
            speedGiven = true;
        } else if (same(argument, "--roll")) {
            if (i + 1 == argc || parsed.roll != nullptr) return CommandLine::Malformed;
            parsed.roll = argv[++i];
        } else if (same(argument, "--start")) {
            if (i + 1 == argc || parsed.startGiven) return CommandLine::Malformed;
            const char *value = argv[++i];
            // 0 to 99, written plainly: one digit, or two without a leading 0.
            const bool digits = value[0] >= '0' && value[0] <= '9' &&
                                (value[1] == '\0' || (value[0] != '0' && value[1] >= '0' && value[1] <= '9' && value[2] == '\0'));
            if (!digits) return CommandLine::Malformed;
            parsed.start = std::atoi(value);
            parsed.startGiven = true;
        } else if (same(argument, "--passes")) {
            if (i + 1 == argc || passesGiven) return CommandLine::Malformed;
            const char *value = argv[++i];
            int passes = 0;
            for (const char *digit = value; *digit != '\0'; ++digit) {
                if (*digit < '0' || *digit > '9' || passes > PASS_LIMIT) return CommandLine::Malformed;
                passes = passes * 10 + (*digit - '0');
            }
            if (passes < 1 || passes > PASS_LIMIT) return CommandLine::Malformed;
            parsed.passes = passes;
            passesGiven = true;
        } else if (same(argument, "--speeds")) {
            if (parsed.allSpeeds) return CommandLine::Malformed;
            parsed.allSpeeds = true;
        } else if ((argument[0] == '-' && argument[1] != '\0') || parsed.input != nullptr) {
            // An unknown option, or a second file.
            return CommandLine::Malformed;
        } else {
            parsed.input = argument;
        }
    }
    if (parsed.input == nullptr) return CommandLine::Malformed;
    if (parsed.allSpeeds && (parsed.output != nullptr || parsed.roll != nullptr || speedGiven || parsed.startGiven)) {
        return CommandLine::Malformed;
    }
    // The roll and the WAV cannot both be one file, and a picture does not go to standard
    // output.
    if (parsed.output != nullptr && parsed.roll != nullptr && same(parsed.output, parsed.roll)) return CommandLine::Malformed;
    if (parsed.roll != nullptr && same(parsed.roll, "-")) return CommandLine::Malformed;
    settings = parsed;
    return CommandLine::Run;
}

int previewMain(int argc, char **argv) {
    ignoreBrokenPipe();
    Settings settings;
    switch (parseCommandLine(argc, argv, settings)) {
        case CommandLine::Help: std::fputs(USAGE_TEXT, stdout); return EXIT_DONE;
        case CommandLine::Malformed: std::fputs(USAGE_TEXT, stdout); return EXIT_MISUSED;
        case CommandLine::Run: break;
    }
    if (Failure failure = runPreview(settings)) return reportFailure(failure);
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) return reportFailure("Could not write output.");
    return EXIT_DONE;
}

}  // namespace preview
