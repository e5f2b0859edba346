/*
 * Tells which reader takes a music file and has that reader fill a Song. readWholeSong opens the
 * file as a .mod stream, and chooseReader tests it in a fixed order: .mod tag, MIDI start,
 * libxmp's format. The .mod path reads on from the open stream; the MIDI and libxmp paths close it
 * first and read the file again by its path.
 */
#include "lib/input/module.hpp"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "lib/base/inputfile.hpp"
#include "lib/midi/midifile.hpp"
#include "lib/mod/xmpfile.hpp"

bool startsAsMidi(const char *path) {
    std::error_code ignored;
    // Bytes read from a pipe are gone for the next reader, and opening one may block, so only a
    // regular file is looked at.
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
    // A choice returned as it was made means Reader::Mod.
    if (hasModTag(input)) return choice;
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

Failure readMidiSong(const char *path, midi::MidiSong &song) {
    std::string bytes;
    switch (readWholeFile(path, bytes)) {
        case WholeFile::Read: break;
        case WholeFile::Unreadable: return Failure("Could not open file.");
        case WholeFile::TooLarge: return Failure("Out of memory.");
    }
    return midi::readMidiFile(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size(), song);
}

Failure readWholeSong(const char *path, Song &song) {
    // The stream holds a buffer of 32 KiB: on the heap, not on a small stack.
    const std::unique_ptr<ModStream> input(new ModStream);
    if (!openModStream(*input, path)) return Failure("Could not open file.");
    const ReaderChoice choice = chooseReader(path, *input);
    if (choice.reader == Reader::Midi) {
        closeModStream(*input);
        midi::MidiSong file;
        if (Failure failure = readMidiSong(path, file)) return failure;
        // Channel 0 asks for all the channels, -1 for no second one, and true for the rows'
        // sources and the names.
        return midi::fillSong(file, 0, -1, true, song);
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
