#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <string>

#include "lib/base/outputfile.hpp"
#include "support.hpp"

namespace {

// The names in the directory of path, other than path's own.
int filesBeside(const std::string &path) {
    int count = 0;
    for (const auto &entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path())) {
        if (entry.path() != path) ++count;
    }
    return count;
}

#ifndef _WIN32
// A named pipe (as a device such as /dev/null) cannot be replaced: the bytes go into it, and it
// is still a pipe afterwards.
TEST(OutputFile, APipeUnderTheNameIsWrittenNotReplaced) {
    const std::string path = tempPath("pipe.wav");
    std::filesystem::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // The reading end, open before the writer comes, so that neither waits for the other; the
    // bytes fit in the pipe's buffer.
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    {
        OutputFile file;
        ASSERT_TRUE(file.open(path));
        file.write("through", 7);
        EXPECT_TRUE(file.commit());
    }
    char received[16] = {};
    const ssize_t got = ::read(reader, received, sizeof received);
    ::close(reader);
    EXPECT_TRUE(std::filesystem::is_fifo(path));
    EXPECT_EQ(std::string(received, got > 0 ? static_cast<std::size_t>(got) : 0), "through");
    EXPECT_EQ(filesBeside(path), 0);
    std::filesystem::remove(path);
}
#endif

TEST(OutputFile, AnOldFileStandsUntilTheNewOneIsComplete) {
    std::filesystem::create_directory(tempPath("replace"));
    const std::string path = tempPath("replace/song.zzt");
    writeBytes("replace/song.zzt", {'o', 'l', 'd'});

    OutputFile file;
    ASSERT_TRUE(file.open(path));
    file.write("new ", 4);
    EXPECT_EQ(readFile(path), "old");
    file.write("bytes", 5);
    EXPECT_EQ(readFile(path), "old");
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(readFile(path), "new bytes");
    EXPECT_EQ(filesBeside(path), 0);
}

TEST(OutputFile, TheBytesArriveAsWritten) {
    // Line ends of every system and DOS's end-of-file mark: a file of ZZT's is bytes, not text.
    const std::string bytes("\r\n\n\r\x1a\0\xff\n", 8);
    const std::string path = tempPath("bytes.zzt");
    OutputFile file;
    ASSERT_TRUE(file.open(path));
    file.write(bytes.data(), bytes.size());
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(readFile(path), bytes);
}

TEST(OutputFile, AFileUnderTheNameOfTheNewOneIsLeftAlone) {
    // Somebody else's file beside the target, under the first name the new file would take.
    std::filesystem::create_directory(tempPath("taken"));
    const std::string path = tempPath("taken/song.zzt");
    const std::string taken = path + ".part0";
    writeBytes("taken/song.zzt.part0", {'m', 'i', 'n', 'e'});

    OutputFile file;
    ASSERT_TRUE(file.open(path));
    file.write("new", 3);
    EXPECT_EQ(readFile(taken), "mine");
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(readFile(path), "new");
    EXPECT_EQ(readFile(taken), "mine");
    EXPECT_EQ(filesBeside(path), 1);
}

TEST(OutputFile, ADiscardedFileLeavesNothingBehind) {
    std::filesystem::create_directory(tempPath("discard"));
    const std::string kept = tempPath("discard/kept.zzt");
    writeBytes("discard/kept.zzt", {'o', 'l', 'd'});
    {
        OutputFile file;
        ASSERT_TRUE(file.open(kept));
        file.write("new", 3);
        file.discard();
        EXPECT_FALSE(file.commit());
    }
    {
        OutputFile file;  // goes out of scope without commit()
        ASSERT_TRUE(file.open(tempPath("discard/never.zzt")));
        file.write("new", 3);
    }
    EXPECT_EQ(readFile(kept), "old");
    EXPECT_FALSE(fileExists(tempPath("discard/never.zzt")));
    EXPECT_EQ(filesBeside(kept), 0);
}

TEST(OutputFile, ADirectoryThatIsMissingOrInTheWayFails) {
    OutputFile file;
    EXPECT_FALSE(file.open(tempPath("no-such-directory/song.zzt")));
    EXPECT_FALSE(file.commit());

    // The rename cannot put a file over a directory; the new file goes again.
    std::filesystem::create_directories(tempPath("in-the-way/song.zzt"));
    ASSERT_TRUE(file.open(tempPath("in-the-way/song.zzt")));
    file.write("new", 3);
    EXPECT_FALSE(file.commit());
    EXPECT_TRUE(std::filesystem::is_directory(tempPath("in-the-way/song.zzt")));
    EXPECT_EQ(filesBeside(tempPath("in-the-way/song.zzt")), 0);
}

}  // namespace
