#include "lib/input/module.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>

#include "lib/midi/midifile.hpp"
#include "lib/mod/xmpfile.hpp"

namespace {

// Every channel of a MIDI file, cut into patterns as velmora converts it, with the rows'
// sources and what the file says of each channel.
Failure wholeMidiSong(const midi::MidiSong &file, Song &song) {
    const auto channels = file.channels.size();
    try {
        song = Song{};
        song.channels = static_cast<int>(channels);
        for (std::size_t channel = 1; channel <= channels; ++channel) song.heldChannels.push_back(static_cast<int>(channel));
        std::vector<midi::ChannelRows> rows;
        for (std::size_t channel = 1; channel <= channels; ++channel) {
            rows.push_back(midi::channelRows(file, static_cast<int>(channel)));
            const midi::MidiChannel &source = file.channels[channel - 1];
            song.channelNames.push_back(source.trackName);
            song.channelInstruments.push_back(source.drums ? "drums" : midi::generalMidiProgramName(source.program));
        }
        for (std::uint32_t first = 0; first < file.rows; first += midi::ROWS_PER_PATTERN) {
            Pattern pattern;
            pattern.rows = static_cast<int>(std::min<std::uint32_t>(midi::ROWS_PER_PATTERN, file.rows - first));
            for (const midi::ChannelRows &channel : rows) {
                for (std::uint32_t row = first; row < first + static_cast<std::uint32_t>(pattern.rows); ++row) {
                    pattern.notes.push_back(channel.codes[row]);
                    pattern.sources.push_back(RowSource{0, static_cast<std::int8_t>(channel.ranges[row])});
                }
            }
            song.positions.push_back(static_cast<std::uint8_t>(song.patterns.size()));
            song.patterns.push_back(std::move(pattern));
        }
        song.title = file.title;
        song.format = "Standard MIDI File, format " + std::to_string(file.format);
    } catch (const std::bad_alloc &) {
        return Failure("Out of memory.");
    }
    return Failure();
}

}  // namespace

bool startsAsMidi(const char *path) {
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(path, ignored)) return false;
    std::FILE *file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    std::uint8_t start[4];
    const std::size_t got = std::fread(start, 1, sizeof start, file);
    std::fclose(file);
    return midi::looksLikeMidi(start, got);
}

ReaderChoice chooseReader(const char *path, ModStream &input) {
    ReaderChoice choice;
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(path, ignored) || hasModTag(input)) return choice;
    if (startsAsMidi(path)) {
        choice.reader = Reader::Midi;
        return choice;
    }
    const std::string format = xmpFormat(path);
    if (format.empty() || format == XMP_SOUNDTRACKER) return choice;
    choice.reader = Reader::Xmp;
    choice.format = format;
    return choice;
}

Failure readWholeFile(const char *path, std::vector<std::uint8_t> &bytes) {
    std::error_code unknown;
    if (std::filesystem::is_directory(path, unknown)) return Failure("Could not open file.");
    std::FILE *file = std::fopen(path, "rb");
    if (file == nullptr) return Failure("Could not open file.");
    bool failed = false;
    try {
        bytes.clear();
        std::uint8_t block[65536];
        for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) bytes.insert(bytes.end(), block, block + got);
        failed = std::ferror(file) != 0;
    } catch (const std::bad_alloc &) {
        std::fclose(file);
        return Failure("Out of memory.");
    }
    std::fclose(file);
    if (failed) return Failure("Could not open file.");
    return Failure();
}

Failure readWholeSong(const char *path, Song &song) {
    // The stream holds a buffer of 32 KiB: on the heap, not on a small stack.
    const std::unique_ptr<ModStream> input(new ModStream);
    if (!openModStream(*input, path)) return Failure("Could not open file.");
    const ReaderChoice choice = chooseReader(path, *input);
    if (choice.reader == Reader::Midi) {
        closeModStream(*input);
        std::vector<std::uint8_t> bytes;
        if (Failure failure = readWholeFile(path, bytes)) return failure;
        midi::MidiSong file;
        if (Failure failure = midi::readMidiFile(bytes.data(), bytes.size(), file)) return failure;
        return wholeMidiSong(file, song);
    }
    if (choice.reader == Reader::Xmp) {
        closeModStream(*input);
        XmpModule module;
        if (Failure failure = module.load(path, choice.format)) return failure;
        return readXmpSong(module, 0, -1, true, song);
    }
    Mod mod{};
    if (Failure failure = readModInfo(*input, mod, &song)) return failure;
    ModCells cells;
    if (Failure failure = readModCells(*input, mod, cells)) return failure;
    return songOfCells(mod, cells, song);
}
