/*
 * Checks which reader a path is routed to, against what libxmp itself makes of the same path. Each
 * case pairs a path with both expectations; the loop asks libxmp by path first, then, if the
 * stream opened, passes path and stream to the chooser. A file libxmp recognises may still stay
 * with the program's own reader.
 */
#include "lib/mod/module.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/mod/xmpfile.hpp"
#include "support.hpp"

namespace {

// The reader each kind of file goes to, and what libxmp takes it for.
TEST(ChooseReader, TaggedAndOldModulesKeepTheirReaderAndTheRestGoToLibxmp) {
    ModDescription untagged = simpleModule();
    untagged.tag = "";
    untagged.samples.resize(15, {100, 64});
    ModDescription oneChannel = simpleModule();
    // The tag table gives "1CHN" no channels, yet libxmp accepts it, so this case must go to
    // libxmp.
    oneChannel.tag = "1CHN";
    oneChannel.channels = 1;
    oneChannel.cells = {{0, 0, 1, 428, 1}};
    std::vector<std::uint8_t> noise(3000);
    // Bytes 1080 to 1083 come out as 15, 166, 61, 212, which match no tag.
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>(i * 151 + 7);

    struct Case {
        const char *what;
        std::string path;
        bool xmp;
        std::string libxmpFormat;  // what libxmp takes the file for, whichever reader reads it
    };
    const Case cases[] = {
        {"a tag of velmora's table", writeModule("tagged.mod", simpleModule()), false, "Amiga Protracker/Compatible"},
        {"the 15-sample layout", writeModule("untagged.mod", untagged), false, XMP_SOUNDTRACKER},
        {"a tag only libxmp knows", writeModule("one.mod", oneChannel), true, "Amiga Protracker/Compatible"},
        {"no module at all", writeBytes("noise.bin", noise), false, ""},
        {"a directory", tempPath(""), false, ""},
    };
    for (const Case &c : cases) {
        const std::unique_ptr<ModStream> input(new ModStream);
        const bool opened = openModStream(*input, c.path.c_str());
        EXPECT_EQ(xmpFormat(c.path.c_str()), c.libxmpFormat) << c.what;
        // Without an open stream there is nothing to choose from, so such a case may not expect
        // libxmp.
        if (!opened) {
            EXPECT_FALSE(c.xmp) << c.what;
            continue;
        }
        const ReaderChoice choice = chooseReader(c.path.c_str(), *input);
        EXPECT_EQ(choice.xmp, c.xmp) << c.what;
        // The format is filled in only when libxmp is chosen.
        EXPECT_EQ(choice.format, c.xmp ? c.libxmpFormat : "") << c.what;
    }
}

}  // namespace
