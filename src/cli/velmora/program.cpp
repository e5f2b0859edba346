#include "cli/velmora/program.hpp"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "cli/common/ending.hpp"
#include "cli/velmora/commandline.hpp"
#include "lib/convert/playwriter.hpp"
#include "lib/convert/slotstream.hpp"
#include "lib/mod/modfile.hpp"
#include "lib/input/module.hpp"
#include "lib/midi/midifile.hpp"
#include "lib/mod/xmpfile.hpp"
#include "lib/zzt/boardfile.hpp"

namespace {

// Signed comparisons: a channel2 of -1 never fails.
Failure checkChannels(const RunSettings &settings, int channels) {
    if (settings.channel1 > channels || settings.channel2 > channels) return Failure("Specified channel does not exist.");
    return Failure();
}

// The progress lines of a .mod's stages, for a file that has been read whole, and the test of
// the chosen channels between them.
Failure announceReadFile(const RunSettings &settings, int channels) {
    std::printf("%d channels detected.\n", channels);
    std::printf("Reading sample volumes...\n");
    std::printf("Reading pattern information...\n");
    if (Failure failure = checkChannels(settings, channels)) return failure;
    std::printf("Reading patterns...\n");
    return Failure();
}

// A module of another format, loaded whole by libxmp: its progress lines are a .mod's.
Failure readOtherFormat(const char *path, const std::string &format, const RunSettings &settings, Song &song) {
    XmpModule module;
    if (Failure failure = module.load(path, format)) return failure;
    if (Failure failure = announceReadFile(settings, module.channels())) return failure;
    return readXmpSong(module, settings.channel1, settings.channel2, false, song);
}

// A MIDI file, read whole: its progress lines are a module's, its channels the pairs of a track
// and a MIDI channel that hold notes.
Failure readMidi(const char *path, const RunSettings &settings, Song &song) {
    midi::MidiSong file;
    if (Failure failure = readMidiSong(path, file)) return failure;
    if (Failure failure = announceReadFile(settings, static_cast<int>(file.channels.size()))) return failure;
    return midi::fillSong(file, settings.channel1, settings.channel2, false, song);
}

// Reads the module as the progress lines tell: each line comes as its stage begins, so a
// failure shows how far reading got.
Failure readSong(const char *path, const RunSettings &settings, Song &song) {
    // The stream holds a buffer of 32 KiB: on the heap, not on a small stack.
    const std::unique_ptr<ModStream> input(new ModStream);
    if (!openModStream(*input, path)) return Failure("Could not open file.");
    std::printf("Reading mod...\n");
    const ReaderChoice choice = chooseReader(path, *input);
    if (choice.reader == Reader::Midi) {
        closeModStream(*input);
        return readMidi(path, settings, song);
    }
    if (choice.reader == Reader::Xmp) {
        closeModStream(*input);
        return readOtherFormat(path, choice.format, settings, song);
    }
    Mod mod{};
    if (Failure failure = readModTag(*input, mod)) return failure;
    std::printf("%d channels detected.\n", mod.channels);
    std::printf("Reading sample volumes...\n");
    if (Failure failure = readSampleHeaders(*input, mod, nullptr)) return failure;
    std::printf("Reading pattern information...\n");
    if (Failure failure = readOrderTable(*input, mod)) return failure;
    if (Failure failure = checkChannels(settings, mod.channels)) return failure;
    std::printf("Reading patterns...\n");
    return readModPatterns(*input, mod, settings.channel1, settings.channel2, song);
}

// Writes the ZZT-OOP text of the whole song, to the -o file if there is one, and gives the
// bytes written. Until the file is open, standard output is the console, where the progress
// lines went. A full disk or a closed pipe must not pass for a finished conversion: with -o the
// message goes to the console; without, standard output is the stream that failed, and the
// report falls back on standard error.
Failure writeCode(char **argv, const RunSettings &settings, Song &song, std::uint32_t &bytes) {
    std::printf("Converting to ZZT-OOP...\n\n");
    std::fflush(stdout);
    std::FILE *output = stdout;
    if (settings.outputArg > 0) {
        const char *path = argv[settings.outputArg];
        // Writing over the module would destroy the user's only copy of the song.
        std::error_code ignored;
        if (std::filesystem::equivalent(argv[1], path, ignored)) return Failure("Output file is the module file.");
        output = std::fopen(path, "w");
        if (output == nullptr) return Failure("Could not open file for output.");
    }

    PlayWriter writer(output);
    convertSong(song, settings.speed, writer);
    bytes = writer.bytesWritten();
    if (output != stdout) {
        const bool failed = std::ferror(output) != 0;
        const bool closeFailed = std::fclose(output) != 0;
        if (failed || closeFailed) return Failure("Could not write output.");
    } else if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        return Failure("Could not write output.");
    }
    return Failure();
}

}  // namespace

int velmoraMain(int argc, char **argv) {
    ignoreBrokenPipe();
    RunSettings settings;
    switch (parseCommandLine(argc, argv, settings)) {
        case CommandLine::Help: std::fputs(USAGE_TEXT, stdout); return EXIT_DONE;
        case CommandLine::Malformed: std::fputs(USAGE_TEXT, stdout); return EXIT_MISUSED;
        case CommandLine::Run: break;
    }

    Song song;
    if (Failure failure = readSong(argv[1], settings, song)) return reportFailure(failure);
    std::uint32_t bytes = 0;
    if (Failure failure = writeCode(argv, settings, song, bytes)) return reportFailure(failure);
    if (bytes > zzt::BOARD_LIMIT) {
        std::fprintf(stderr,
                     "Warning: the ZZT-OOP code is %lu bytes; a ZZT board holds at most %lu, so it will not fit "
                     "on one board.\n",
                     static_cast<unsigned long>(bytes), static_cast<unsigned long>(zzt::BOARD_LIMIT));
    }
    return EXIT_DONE;
}
