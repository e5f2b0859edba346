#include "lib/base/inputfile.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.hpp"

namespace {

TEST(InputFile, ReadsFilesWholeAndRefusesWhatIsNoFile) {
    std::string bytes;
    const std::string path = writeBytes("code.txt", {'#', 'e', 'n', 'd', '\r', '\n', 0, 0xFF});
    ASSERT_EQ(readWholeFile(path, bytes), WholeFile::Read);
    EXPECT_EQ(bytes, std::string("#end\r\n\0\xFF", 8));

    EXPECT_EQ(readWholeFile(tempPath("missing.txt"), bytes), WholeFile::Unreadable);
    EXPECT_EQ(readWholeFile(tempPath(""), bytes), WholeFile::Unreadable);  // the test's directory
}

TEST(InputFile, ReadsStandardInputAsBytes) {
    // CR LF and CR line ends, and a 0x1A byte, which a DOS or Windows text stream takes for the
    // end of the file.
    const std::string sent = "#cycle 4\r\n#play c\r/i\x1a#end\n";
    const std::string path = writeBytes("stdin.txt", std::vector<std::uint8_t>(sent.begin(), sent.end()));
    std::string bytes;
    {
        StandardInputFrom input(path);
        ASSERT_EQ(readWholeFile("-", bytes), WholeFile::Read);
    }
    EXPECT_EQ(bytes, sent);
}

}  // namespace
