// The program on Windows: lines that end in CR LF, drive letters and backslashes, and the many
// names of one file. Built into the tests of the Windows build only.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "support.hpp"

namespace {

// Kept with plain LF ends: the raw files in the first test are compared through withCrLf, the
// output of the later runs as it stands. With -o it is all that a successful run prints; without,
// the code follows it.
const std::string CONVERTING = readingLines(4) + "Converting to ZZT-OOP...\n\n";

// c, e and g on rows 0, 4 and 8 of channel 1, as in Conversion.TheRoadOfOneNote: its code is
// "#cycle 4" and one #play line.
ModDescription threeNotes() {
    // 428, 339 and 285 are the Amiga periods of c, e and g; the second number of each cell is the
    // row.
    ModDescription module = simpleModule();
    module.cells = {{0, 0, 1, 428, 1}, {0, 4, 1, 339, 1}, {0, 8, 1, 285, 1}};
    return module;
}
// In rows of a sixteenth, "sc" is one row and "i.x" a rest of 2 * 1.5 = 3, so c and e fill four
// rows each. Then g takes one, "w...x" 16 * 1.5 * 1.5 * 1.5 = 54 and "sx" the last: 4 + 4 + 1 + 54
// + 1 = 64, a whole pattern.
const std::string CODE = "#cycle 4\n#play sci.xsei.xsgw...xsx\n";

// Expects text with bare LF ends: "a\n" becomes "a\r\n", but a CR already there would be doubled.
std::string withCrLf(const std::string &text) {
    std::string converted;
    for (const char c : text) converted += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return converted;
}

// Takes the path by value and edits that copy, so the caller's spelling stays available for
// comparison.
std::string backslashed(std::string path) {
    for (char &c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

std::string upperCase(std::string path) {
    // The cast to unsigned char comes first because toupper is undefined for negative values,
    // which a byte above 0x7F has where char is signed.
    for (char &c : path) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return path;
}

// A directory of the build tree, named by its path on the machine that runs Wine.
std::string unixDirectory(const std::string &name) {
    // Returned in its Unix form, so the tests can hand the program either spelling; their own file
    // access goes through nativePath. Emptying the directory first matters because copy_file,
    // called without options, fails if its target is left from an earlier run.
    const std::string path = VELMORA_TEST_BINARY_DIR "/" + name;
    std::filesystem::remove_all(nativePath(path));
    std::filesystem::create_directories(nativePath(path));
    return path;
}

TEST(Windows, TheConsoleAndTheOutputFileEndEveryLineWithCrLf) {
    const std::string song = writeModule("crlf.mod", threeNotes());
    const std::string console = tempPath("crlf-console.txt");
    const std::string code = tempPath("crlf-code.txt");
    // Byte for byte: the text of every other system, with a CR before each LF and nothing else.
    EXPECT_EQ(runProgram({song}, "", console).status, 0);
    // readFile has to deliver the bytes untouched here, or the CRs under test would be lost.
    EXPECT_EQ(readFile(console), withCrLf(CONVERTING + CODE));
    EXPECT_EQ(runProgram({song, "-o", code}, "", console).status, 0);
    // The code has moved to the file, so the console must hold the opening lines alone, with
    // nothing left from the first run.
    EXPECT_EQ(readFile(console), withCrLf(CONVERTING));
    EXPECT_EQ(readFile(code), withCrLf(CODE));
}

TEST(Windows, DriveLettersAndBackslashes) {
    // The module lies in two places, the test's own directory and the build tree, so that both
    // drives can be tried.
    const std::string unixSide = unixDirectory("windows-paths");
    writeModule("paths.mod", threeNotes());
    std::filesystem::copy_file(tempPath("paths.mod"), nativePath(unixSide + "/paths.mod"));
    std::filesystem::create_directory(tempPath("below"));
    struct Case {
        const char *what;
        std::string module;
        std::string output;      // where the code is written
        std::string outputPath;  // the same file, as the test finds it
        std::string workingDirectory;
    };
    // The output is always named in the same style as the module. Without a drive letter, a rooted
    // path depends on the current drive, and C:paths.mod on the current directory of C:, which is
    // why that row sets a working directory.
    const Case cases[] = {
        {"Z: and backslashes", nativePath(unixSide + "/paths.mod"), nativePath(unixSide + "/out.txt"),
         nativePath(unixSide + "/out.txt"), ""},
        {"backslashes on drive C:", backslashed(tempPath("paths.mod")), backslashed(tempPath("out.txt")),
         tempPath("out.txt"), ""},
        {"forward slashes after a drive letter", std::filesystem::path(tempPath("paths.mod")).generic_string(),
         std::filesystem::path(tempPath("out.txt")).generic_string(), tempPath("out.txt"), ""},
        {"rooted on the current drive, without a letter", backslashed(unixSide + "/paths.mod"),
         backslashed(unixSide + "/out.txt"), nativePath(unixSide + "/out.txt"), ""},
        {".\\ in the working directory", ".\\paths.mod", ".\\out.txt", tempPath("out.txt"), tempPath("")},
        {"..\\ from a directory below", "..\\paths.mod", "..\\out.txt", tempPath("out.txt"), tempPath("below")},
        {"a drive letter with a relative path", "C:paths.mod", "C:out.txt", tempPath("out.txt"), tempPath("")},
    };
    for (const Case &c : cases) {
        // Several rows share one output file, and the code of an earlier row would otherwise pass
        // for this one's. Removing a file that is not there is no error.
        std::filesystem::remove(c.outputPath);
        const RunResult run = runProgram({c.module, "-o", c.output}, "", "", c.workingDirectory);
        EXPECT_EQ(run.out, CONVERTING) << c.what;
        EXPECT_EQ(run.err, "") << c.what;
        EXPECT_EQ(run.status, 0) << c.what;
        // Compared as LF text; the exact line ends are the business of the test before.
        EXPECT_EQ(readTextOutput(c.outputPath), CODE) << c.what;
    }
}

TEST(Windows, TheModuleUnderAnotherSpellingOfItsPathIsNotOverwritten) {
    const std::string unixSide = unixDirectory("windows-guarded");
    const std::string song = writeModule("guarded.mod", threeNotes());
    std::filesystem::copy_file(song, nativePath(unixSide + "/guarded.mod"));
    // Serves for both copies of the module, as they hold the same bytes.
    const std::string before = readFile(song);
    std::filesystem::create_directory(tempPath("below"));
    struct Case {
        const char *what;
        std::string module;
        std::string output;
        std::string workingDirectory;
    };
    // In each row both names lead to one file. The last two rows mean the copy in the build tree,
    // the others the one in the test's directory.
    const Case cases[] = {
        {"backslashes for slashes", song, backslashed(song), ""},
        {"the letters in upper case", song, upperCase(song), ""},
        {"in lower case against upper case", upperCase(backslashed(song)), backslashed(song), ""},
        {"a .\\ before the name", "guarded.mod", ".\\guarded.mod", tempPath("")},
        {"the name against the whole path", "guarded.mod", backslashed(song), tempPath("")},
        {"a drive letter with a relative path", "guarded.mod", "C:guarded.mod", tempPath("")},
        {"a way round through ..\\", song, backslashed(tempPath("below/../guarded.mod")), ""},
        {"a Unix path against its Z: form", unixSide + "/guarded.mod", nativePath(unixSide + "/guarded.mod"), ""},
        {"the Z: form against the Unix path", nativePath(unixSide + "/guarded.mod"), unixSide + "/guarded.mod", ""},
    };
    for (const Case &c : cases) {
        const RunResult run = runProgram({c.module, "-o", c.output}, "", "", c.workingDirectory);
        // The refusal comes on standard output after the opening lines, so the module has already
        // been read by then.
        EXPECT_EQ(run.out, CONVERTING + "ERROR: Output file is the module file.\n") << c.what;
        EXPECT_EQ(run.status, 1) << c.what;
        // Both copies are checked after every row, whichever of them the row named.
        EXPECT_EQ(readFile(song), before) << c.what;
        EXPECT_EQ(readFile(nativePath(unixSide + "/guarded.mod")), before) << c.what;
    }
    // A file of the same name elsewhere is another file.
    const RunResult elsewhere = runProgram({song, "-o", nativePath(unixSide + "/GUARDED.MOD")});
    // This run must come after the loop, since it replaces the build tree's copy with code.
    // Reading the result back as guarded.mod also shows that GUARDED.MOD reached the existing
    // file, as names here ignore case.
    EXPECT_EQ(elsewhere.status, 0);
    EXPECT_EQ(readTextOutput(nativePath(unixSide + "/guarded.mod")), CODE);
    EXPECT_EQ(readFile(song), before);
}

// The program's guard rests on std::filesystem::equivalent, here as MinGW's library and Wine
// give it.
TEST(Windows, EquivalentTellsOneFileFromAnother) {
    const std::string unixSide = unixDirectory("windows-equivalent");
    const std::string first = writeBytes("first.bin", {1, 2, 3});
    // With equal size and content, only the identity of the file can tell the two apart.
    const std::string twin = writeBytes("twin.bin", {1, 2, 3});  // the same bytes, another file
    std::filesystem::copy_file(first, nativePath(unixSide + "/first.bin"));
    struct Case {
        std::string a, b;
        bool same;
    };
    // The paths are mere strings at this point; the directory "below" that one of them passes
    // through is made just before the loop.
    const Case cases[] = {
        {first, first, true},
        {first, backslashed(first), true},
        {first, upperCase(first), true},
        {first, tempPath("./first.bin"), true},
        {first, tempPath("below/../first.bin"), true},
        {unixSide + "/first.bin", nativePath(unixSide + "/first.bin"), true},
        {first, twin, false},
        {first, nativePath(unixSide + "/first.bin"), false},
        {first, tempPath(""), false},
    };
    std::filesystem::create_directory(tempPath("below"));
    for (const Case &c : cases) {
        // Takes the place of an exception, so a failing row is reported and the remaining rows
        // still run.
        std::error_code failed;
        EXPECT_EQ(std::filesystem::equivalent(c.a, c.b, failed), c.same) << c.a << " and " << c.b;
        // A failed call also returns false, which would look like a correct answer in the rows
        // that expect two different files.
        EXPECT_FALSE(failed) << c.a << " and " << c.b << ": " << failed.message();
    }
}

}  // namespace
