/*
 * Checks which reader a file is sent to, using modules and noise written for the test and two
 * example files. Each path is first put to libxmp, then opened as a stream, and the path and open
 * stream together go to chooseReader. A path that does not open never reaches that last step.
 */
#include "lib/input/module.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/mod/xmpfile.hpp"
#include "support.hpp"

namespace {

// The reader each kind of file goes to, and what libxmp takes it for.
TEST(ChooseReader, TaggedAndOldModulesKeepTheirReaderMidiFilesTheirsAndTheRestGoToLibxmp) {
    ModDescription untagged = simpleModule();
    untagged.tag = "";
    untagged.samples.resize(15, {100, 64});
    ModDescription oneChannel = simpleModule();
    oneChannel.tag = "1CHN";
    oneChannel.channels = 1;
    oneChannel.cells = {{0, 0, 1, 428, 1}};
    // The factor 151 is odd, so any 256 bytes in a row hold each value once, the same on every
    // run: 7, 158, then 309 - 256 = 53.
    std::vector<std::uint8_t> noise(3000);
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>(i * 151 + 7);

    struct Case {
        const char *what;
        std::string path;
        Reader reader;
        std::string libxmpFormat;  // what libxmp takes the file for, whichever reader reads it
    };
    const Case cases[] = {
        {"a tag of velmora's table", writeModule("tagged.mod", simpleModule()), Reader::Mod, "Amiga Protracker/Compatible"},
        {"the 15-sample layout", writeModule("untagged.mod", untagged), Reader::Mod, XMP_SOUNDTRACKER},
        {"a tag only libxmp knows", writeModule("one.mod", oneChannel), Reader::Xmp, "Amiga Protracker/Compatible"},
        {"an XM", VELMORA_SOURCE_DIR "/examples/demo.xm", Reader::Xmp, "Fast Tracker II"},
        // libxmp knows no MIDI file.
        {"a MIDI file", VELMORA_SOURCE_DIR "/examples/tune.mid", Reader::Midi, ""},
        {"no module at all", writeBytes("noise.bin", noise), Reader::Mod, ""},
        {"a directory", tempPath(""), Reader::Mod, ""},
    };
    for (const Case &c : cases) {
        const std::unique_ptr<ModStream> input(new ModStream);
        const bool opened = openModStream(*input, c.path.c_str());
        EXPECT_EQ(xmpFormat(c.path.c_str()), c.libxmpFormat) << c.what;
        // Without this check, a missing example file would pass unnoticed: only rows that expect
        // Reader::Mod may fail to open.
        if (!opened) {
            EXPECT_EQ(int(c.reader), int(Reader::Mod)) << c.what;
            continue;
        }
        const ReaderChoice choice = chooseReader(c.path.c_str(), *input);
        EXPECT_EQ(int(choice.reader), int(c.reader)) << c.what;
        // The format is expected only with Reader::Xmp; tagged.mod must give an empty one, though
        // libxmp names it.
        EXPECT_EQ(choice.format, c.reader == Reader::Xmp ? c.libxmpFormat : "") << c.what;
    }
}

}  // namespace
