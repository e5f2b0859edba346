/*
 * Probes a module file to pick one of two readers, then fills a song through it, the .mod path
 * reusing the stream that was opened for the probe.
 */
#include "lib/mod/module.hpp"

#include <filesystem>
#include <memory>
#include <system_error>

#include "lib/mod/xmpfile.hpp"

ReaderChoice chooseReader(const char *path, ModStream &input) {
    ReaderChoice choice;
    std::error_code ignored;
    // A path that cannot be examined counts as not regular, so it falls to the .mod reader without
    // a throw.
    if (!std::filesystem::is_regular_file(path, ignored) || hasModTag(input)) return choice;
    const std::string format = xmpFormat(path);
    if (format.empty() || format == XMP_SOUNDTRACKER) return choice;
    choice.xmp = true;
    choice.format = format;
    return choice;
}

Failure readWholeSong(const char *path, Song &song) {
    // The stream holds a buffer of 32 KiB: on the heap, not on a small stack.
    const std::unique_ptr<ModStream> input(new ModStream);
    if (!openModStream(*input, path)) return Failure("Could not open file.");
    const ReaderChoice choice = chooseReader(path, *input);
    if (choice.xmp) {
        closeModStream(*input);
        XmpModule module;
        if (Failure failure = module.load(path, choice.format)) return failure;
        return readXmpSong(module, 0, -1, true, song);
    }
    Mod mod{};
    // The probe may have left the stream anywhere; the first stage seeks, so no rewind is needed.
    if (Failure failure = readModInfo(*input, mod, &song)) return failure;
    ModCells cells;
    if (Failure failure = readModCells(*input, mod, cells)) return failure;
    return songOfCells(mod, cells, song);
}
