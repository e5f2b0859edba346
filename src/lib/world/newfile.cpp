/*
 * Turns finished music code into the bytes of an output file, together with the warnings and the
 * report that go with it. The job is first made into a title and a full board, even for text
 * output, because the board's size goes into the report in every case. A board over ZZT's limit
 * ends the work before anything is put into the caller's result. After that the file name is
 * checked, the warnings are gathered and the bytes are built for the kind of output asked for.
 */
#include "lib/world/newfile.hpp"

#include <filesystem>

#include "lib/world/job.hpp"
#include "lib/world/musicboard.hpp"
#include "lib/world/musiccode.hpp"

namespace world {

namespace {

// The most characters of a file name ZZT can open, before the extension.
constexpr std::size_t DOS_NAME_LIMIT = 8;

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Both cases pass, since DOS takes no account of case; the suggestion is put in capitals
// separately.
bool dosCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// The code as a text file of this system, as velmora writes it.
std::vector<std::uint8_t> codeText(const std::vector<std::string> &lines) {
#ifdef _WIN32
    const std::string lineEnd = "\r\n";
#else
    const std::string lineEnd = "\n";
#endif
    std::vector<std::uint8_t> bytes;
    for (const std::string &line : lines) {
        bytes.insert(bytes.end(), line.begin(), line.end());
        bytes.insert(bytes.end(), lineEnd.begin(), lineEnd.end());
    }
    return bytes;
}

}  // namespace

DosName dosName(const std::string &outputPath) {
    const std::string base = std::filesystem::path(outputPath).stem().string();
    // Length is judged here and characters in the loop, so either can make the name invalid. "my
    // song.brd" has 7 characters but a space, and suggests MYSONG; "longfilename.brd" has 12
    // allowed characters and suggests LONGFILE.
    DosName name{!base.empty() && base.size() <= DOS_NAME_LIMIT, ""};
    for (char c : base) {
        if (!dosCharacter(c)) {
            name.valid = false;
        } else if (name.suggestion.size() < DOS_NAME_LIMIT) {
            name.suggestion += upper(c);
        }
    }
    if (name.suggestion.empty()) name.suggestion = "UNTITLED";
    return name;
}

std::string boardTitle(const Job &job, bool &cut) {
    std::string title = job.titleGiven ? job.title
                        : job.input == "-" ? ""
                                           : std::filesystem::path(job.input).stem().string();
    if (title.empty()) title = "untitled";
    // A title of exactly 50 characters stays whole and one of 51 loses its last. The board writer
    // relies on this cut, as it pads the name by capacity minus length.
    cut = title.size() > zzt::BOARD_NAME_LIMIT;
    if (cut) title.resize(zzt::BOARD_NAME_LIMIT);
    return title;
}

Failure packNewFile(const Job &job, const MusicCode &music, Made &made) {
    bool titleCut = false;
    const std::string title = boardTitle(job, titleCut);
    const zzt::Board board = musicBoard(title, music.code);
    // Without the 2 bytes of the length prefix, so a .BRD file is 2 bytes longer than the size
    // reported.
    const std::size_t size = zzt::recordSize(board);
    const bool world = job.kind == OutputKind::World;
    const bool text = job.kind == OutputKind::Code;
    if (!text && size > zzt::BOARD_LIMIT) {
        return Failure("The board would be " + std::to_string(size) + " bytes; ZZT holds at most " +
                       std::to_string(zzt::BOARD_LIMIT) +
                       " bytes of a board. Nothing was written: make the code shorter, for instance by converting "
                       "with velmora --fast or one channel only." +
                       compactAdvice(job, music, size));
    }

    const DosName name = dosName(job.output);
    if (!name.valid && !text) {
        made.warnings.push_back("ZZT opens only file names of 1 to 8 letters, digits or '-' before the extension; rename " +
                                job.output + " to " + name.suggestion +
                                (world ? ".ZZT (the world name stored in it)." : ".BRD."));
    }
    if (titleCut && !text) {
        made.warnings.push_back("the title is cut to " + std::to_string(zzt::BOARD_NAME_LIMIT) +
                                " characters, all that a ZZT board name holds: \"" + title + "\".");
    }
    for (std::string &warning : lineWarnings(music)) made.warnings.push_back(std::move(warning));

    made.path = job.output;
    // The world stores the suggested name rather than the output's own, so the name in the header
    // is one DOS can open even when the file still has to be renamed.
    made.bytes = world ? musicWorld(name.suggestion, board) : text ? codeText(music.lines) : zzt::boardRecord(board);
    const std::string lineCount = std::to_string(music.lines.size()) + (music.lines.size() == 1 ? " line" : " lines");
    made.report =
        job.output +
        (world  ? ": the world " + name.suggestion + ", whose title screen plays " + lineCount + " of code.\n"
         : text ? ": " + lineCount + " of code, as text.\n"
                : ": a board to import in ZZT's editor, whose object plays " + lineCount + " of code.\n") +
        "Board size: " + std::to_string(size) + " of the " + std::to_string(zzt::BOARD_LIMIT) + " bytes ZZT allows.\n";
    return Failure();
}

}  // namespace world
