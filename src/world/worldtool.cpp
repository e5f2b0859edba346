/*
 * Turns ZZT-OOP text into a one-object music board, and writes it either as a board record or as a
 * world holding that board twice. runWorld drives the steps: parse the arguments, read and split
 * the code, refuse what ZZT would cut short, build the board, check its size, warn, then write and
 * report. The refusals come before the output file is opened, so they leave nothing on disk. What
 * the run holds lives in the global state, because fail() does not return and stack objects would
 * not be destroyed. A failure puts its text in failureMessage first, then calls fail().
 */
#include "world/worldtool.hpp"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "failure.hpp"
#include "outputfile.hpp"
#include "zzt/ooptext.hpp"
#include "zzt/playcode.hpp"

namespace world {

namespace {

// The same page answers --help and a malformed command line, both on standard output; only the
// exit status tells the two apart.
const char *const USAGE_TEXT =
    "velmora-world - Puts ZZT-OOP code into a ZZT world or board file\n"
    "Usage: velmora-world code.txt -o FILE [options]\n"
    "The code is ZZT-OOP text, as velmora -o writes it; - reads standard input.\n"
    "Options:\n"
    "  -o FILE       Write a world that plays the code on its title screen\n"
    "                (FILE.zzt), or a board to import in ZZT's editor (FILE.brd).\n"
    "  --title TEXT  The board's name, also shown as text on it. Default: the\n"
    "                code file's name. At most 50 characters.\n"
    "  --help        Print this page.\n";

// ZZT's editor shows this many characters of a line; longer ones are hard to edit there.
constexpr std::size_t EDITOR_LINE_WIDTH = 42;
// ...and cuts a line longer than this when the object is opened.
constexpr std::size_t EDITOR_LINE_LIMIT = 50;
// The most characters of a file name ZZT can open, before the extension.
constexpr std::size_t DOS_NAME_LIMIT = 8;

constexpr std::uint8_t BORDER_COLOUR = 0x0E;  // yellow, as on ZZT's fresh board
constexpr std::uint8_t PLAYER_COLOUR = 0x1F;  // ZZT's player: white on blue
constexpr std::uint8_t OBJECT_COLOUR = 0x0F;  // bright white on black
constexpr std::uint8_t DOUBLE_NOTE = 0x0E;    // the music note character of code page 437
constexpr std::int16_t OBJECT_CYCLE = 3;      // ZZT's default for a new object; the code sets its own

bool same(const char *argument, const char *option) { return std::strcmp(argument, option) == 0; }

// Changes ASCII letters only and leaves other bytes as they are, whatever the locale.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The test is by ASCII range, so an accented letter, a space, an underscore or a second dot in the
// base name counts as unusable.
bool dosCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// The result keeps its dot: "Song.ZZT" gives ".zzt", and a path without an extension gives an
// empty string. parseCommandLine compares it with ".zzt" and ".brd", so the case the user typed
// does not matter.
std::string lowerExtension(const std::string &path) {
    std::string extension = std::filesystem::path(path).extension().string();
    for (char &c : extension) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return extension;
}

// Everything a run holds, in one place, so that a failure can free it all before the process
// ends (a memory checker then finds nothing left) and remove a file half written.
struct RunState {
    Settings settings;
    std::string text;
    std::vector<std::string> lines;
    std::string title;
    zzt::Board board;
    std::vector<std::uint8_t> bytes;
    OutputFile output;
};
// Null before worldMain creates it and after releaseRun. runWorld works through a reference into
// it, which is dead once releaseRun has run.
std::unique_ptr<RunState> state;

// The message of a failure, built before fail() so that no temporary outlives it.
std::string failureMessage;

// Runs as the failure cleanup and also at the normal end of worldMain. Resetting a null pointer
// does nothing, so it may run before the state exists or more than once. The swap with an empty
// string gives the message's memory back, which clear() need not do.
void releaseRun() {
    state.reset();  // the output file's destructor discards it
    std::string().swap(failureMessage);
}

// The pointer handed over points into failureMessage and is valid only until releaseRun swaps that
// string out. Set the message before calling.
[[noreturn]] void fail() { error(failureMessage.c_str()); }

void warn(const std::string &message) { std::fprintf(stderr, "Warning: %s\n", message.c_str()); }

// Refuses code that ZZT cannot run as written: a #play line that it would play only in part.
// Nothing has been written yet.
void refuseUnreadableLines(const std::vector<std::string> &lines) {
    // Numbers start at 1 as the messages show them, hence the - 1 when indexing. The first bad
    // line ends the run, so later ones are not reported in the same run.
    for (std::size_t number = 1; number <= lines.size(); ++number) {
        std::size_t length = 0;
        // The continue in the good cases goes on with the next line of the for loop. A break only
        // leaves the switch and so reaches the shared ending and fail() below it.
        switch (zzt::playLineFit(lines[number - 1], &length)) {
            case zzt::PlayLineFit::NotPlay:
            case zzt::PlayLineFit::Whole: continue;
            case zzt::PlayLineFit::TooLong:
                failureMessage = "Line " + std::to_string(number) + " is a #play line of " + std::to_string(length) +
                                 " characters after the command word; ZZT reads only " +
                                 std::to_string(zzt::PLAY_TEXT_LIMIT) + " of them.";
                break;
            case zzt::PlayLineFit::TooManyEvents:
                failureMessage = "Line " + std::to_string(number) + " is a #play line of more than " +
                                 std::to_string(zzt::PLAY_EVENT_LIMIT) + " notes, rests and drums; ZZT keeps the first " +
                                 std::to_string(zzt::PLAY_EVENT_LIMIT) +
                                 " and the code of the next without its duration, which puts the line queued after "
                                 "it out of step.";
                break;
        }
        failureMessage += " Nothing was written: split the line into shorter #play lines.";
        fail();
    }
}

// A board of exactly BOARD_LIMIT bytes passes. The check has to come before the board is turned
// into bytes, since the record stores its own size in 16 bits and a larger one would wrap.
void refuseOversizedBoard(const zzt::Board &board) {
    const std::size_t size = zzt::recordSize(board);
    if (size > zzt::BOARD_LIMIT) {
        failureMessage = "The board would be " + std::to_string(size) + " bytes; ZZT holds at most " +
                         std::to_string(zzt::BOARD_LIMIT) +
                         " bytes of a board. Nothing was written: make the code shorter, for instance by "
                         "converting with velmora --fast or one channel only.";
        fail();
    }
}

// Lines that ZZT keeps but the author should know about: the first of each kind.
void warnAboutLines(const std::vector<std::string> &lines) {
    bool longWarned = false;
    bool textWarned = false;
    for (std::size_t number = 1; number <= lines.size(); ++number) {
        const std::string &line = lines[number - 1];
        // A line of 42 characters passes and one of 43 warns. The two kinds have separate flags,
        // so one line can cause both warnings, and at most two are printed however long the code
        // is.
        if (!longWarned && line.size() > EDITOR_LINE_WIDTH) {
            longWarned = true;
            warn("line " + std::to_string(number) + " is " + std::to_string(line.size()) +
                 " characters long (the first such line). It is kept whole, but ZZT's editor shows only " +
                 std::to_string(EDITOR_LINE_WIDTH) + " characters of a line and cuts lines longer than " +
                 std::to_string(EDITOR_LINE_LIMIT) + " when the object is opened.");
        }
        if (!textWarned && zzt::classifyLine(line) == zzt::LineKind::Text) {
            textWarned = true;
            warn("line " + std::to_string(number) + " is text that ZZT shows as a message: \"" + line +
                 "\" (the first such line). If this is velmora's screen output, write the code alone with "
                 "velmora ... -o FILE.");
        }
    }
}

// Opens, writes and commits in that order. The result of the write is not looked at here; commit()
// is what tells whether the output is complete.
void writeOutput(OutputFile &output, const std::string &path, const std::vector<std::uint8_t> &bytes) {
    std::error_code ignored;
    // Tested first to give a clearer message than a failed open. If the path cannot be examined,
    // for instance because it does not exist yet, the test is false and open() decides.
    if (std::filesystem::is_directory(path, ignored)) {
        failureMessage = "Could not write " + path + ": it is a directory.";
        fail();
    }
    if (!output.open(path)) {
        failureMessage = "Could not create the output file " + path + ".";
        fail();
    }
    output.write(bytes.data(), bytes.size());
    if (!output.commit()) {
        failureMessage = "Could not write the output file " + path + " (is the disk full?); nothing was written.";
        fail();
    }
}

int runWorld(int argc, char **argv, RunState &run) {
    Settings &settings = run.settings;
    // Both early returns happen before any file is touched, and worldMain still releases the state
    // after them.
    switch (parseCommandLine(argc, argv, settings)) {
        case CommandLine::Help: std::fputs(USAGE_TEXT, stdout); return EXIT_DONE;
        case CommandLine::Malformed: std::fputs(USAGE_TEXT, stdout); return EXIT_MISUSED;
        case CommandLine::Run: break;
    }

    // A code file whose own name ends in .zzt or .brd can be named as the output too: writing
    // the world over it would destroy the code.
    std::error_code different;
    // equivalent() compares the files themselves, so another spelling of the path or a link to the
    // same file is caught too. When the output does not exist yet it yields false and the run goes
    // on. Standard input has no path to compare.
    if (settings.input != "-" && std::filesystem::equivalent(settings.input, settings.output, different)) {
        failureMessage = "The output file " + settings.output + " is the code file. Nothing was written.";
        fail();
    }
    if (!zzt::readTextFile(settings.input, run.text)) {
        failureMessage = settings.input == "-" ? std::string("Could not read standard input.")
                                               : "Could not read the code file " + settings.input + ".";
        fail();
    }
    run.lines = zzt::splitLines(run.text);
    // The lines hold their own copies, so the whole text is freed before the board is built.
    std::string().swap(run.text);
    refuseUnreadableLines(run.lines);
    bool titleCut = false;
    run.title = boardTitle(settings, titleCut);
    run.board = musicBoard(run.title, zzt::storedCode(run.lines));
    // Last of the refusals. It needs the finished board, because the size depends on the tile runs
    // as well as on the code.
    refuseOversizedBoard(run.board);

    const bool world = settings.kind == OutputKind::World;
    // Needed even when the name is valid: the suggestion is also the name stored inside the world,
    // in capitals. For "my song.zzt" the warning and the stored name both say MYSONG, and the file
    // itself keeps the name the user gave.
    const DosName name = dosName(settings.output);
    if (!name.valid) {
        warn("ZZT opens only file names of 1 to 8 letters, digits or '-' before the extension; rename " +
             settings.output + " to " + name.suggestion + (world ? ".ZZT (the world name stored in it)." : ".BRD."));
    }
    if (titleCut) {
        warn("the title is cut to " + std::to_string(zzt::BOARD_NAME_LIMIT) +
             " characters, all that a ZZT board name holds: \"" + run.title + "\".");
    }
    warnAboutLines(run.lines);

    run.bytes = world ? musicWorld(name.suggestion, run.board) : zzt::boardRecord(run.board);
    writeOutput(run.output, settings.output, run.bytes);
    // Reached only after writeOutput has returned, so the report never describes a file that could
    // not be written.
    const std::string lineCount =
        std::to_string(run.lines.size()) + (run.lines.size() == 1 ? " line" : " lines");
    const std::string report =
        settings.output +
        (world ? ": the world " + name.suggestion + ", whose title screen plays " + lineCount + " of code.\n"
               : ": a board to import in ZZT's editor, whose object plays " + lineCount + " of code.\n") +
        "Board size: " + std::to_string(zzt::recordSize(run.board)) + " of the " + std::to_string(zzt::BOARD_LIMIT) +
        " bytes ZZT allows.\n";
    std::fputs(report.c_str(), stdout);
    return EXIT_DONE;
}

}  // namespace

CommandLine parseCommandLine(int argc, const char *const *argv, Settings &settings) {
    // A separate pass, so --help wins wherever it stands, even after a wrong option or in the
    // place of an option's value.
    for (int i = 1; i < argc; ++i) {
        if (same(argv[i], "--help")) return CommandLine::Help;
    }
    // Filled in privately and copied to the caller at the end, so settings stays untouched unless
    // the result is Run.
    Settings parsed;
    bool inputGiven = false;
    bool outputGiven = false;
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        if (same(argument, "-o") || same(argument, "--title")) {
            const bool output = same(argument, "-o");
            // Malformed when the option is the last argument or was given before. Otherwise the
            // next argument is taken as the value whatever it looks like, so a title may begin
            // with a dash.
            if (i + 1 == argc || (output ? outputGiven : parsed.titleGiven)) return CommandLine::Malformed;
            (output ? parsed.output : parsed.title) = argv[++i];
            (output ? outputGiven : parsed.titleGiven) = true;
        } else if (argument[0] == '-' && argument[1] != '\0') {
            // A lone "-" does not come here; it falls through to the next branch and becomes the
            // input name that stands for standard input.
            return CommandLine::Malformed;  // an unknown option
        } else {
            if (inputGiven) return CommandLine::Malformed;
            parsed.input = argument;
            inputGiven = true;
        }
    }
    if (!inputGiven || !outputGiven) return CommandLine::Malformed;
    // The extension alone chooses between world and board; there is no default, so "-o song" is
    // malformed.
    const std::string extension = lowerExtension(parsed.output);
    if (extension == ".zzt") {
        parsed.kind = OutputKind::World;
    } else if (extension == ".brd") {
        parsed.kind = OutputKind::Board;
    } else {
        return CommandLine::Malformed;
    }
    settings = parsed;
    return CommandLine::Run;
}

// Judges the base name and builds a usable one in the same pass. "long_songname.zzt" is invalid,
// for its 13 characters and its underscore, and suggests LONGSONG: the underscore is dropped and
// the rest stops at 8 letters.
DosName dosName(const std::string &outputPath) {
    const std::string base = std::filesystem::path(outputPath).stem().string();
    DosName name{!base.empty() && base.size() <= DOS_NAME_LIMIT, ""};
    for (char c : base) {
        if (!dosCharacter(c)) {
            name.valid = false;
        } else if (name.suggestion.size() < DOS_NAME_LIMIT) {
            name.suggestion += upper(c);
        }
    }
    // Happens when no character was usable, as in "___.zzt". The name is invalid by then, so the
    // caller warns, and the stored world name is still not empty.
    if (name.suggestion.empty()) name.suggestion = "UNTITLED";
    return name;
}

// A title from --title comes first, then the code file's name without its extension; standard
// input has none. An empty title, even one given explicitly, becomes "untitled". cut is set on
// every call, so the caller need not initialise it.
std::string boardTitle(const Settings &settings, bool &cut) {
    std::string title = settings.titleGiven ? settings.title
                        : settings.input == "-" ? ""
                                                : std::filesystem::path(settings.input).stem().string();
    if (title.empty()) title = "untitled";
    cut = title.size() > zzt::BOARD_NAME_LIMIT;
    if (cut) title.resize(zzt::BOARD_NAME_LIMIT);
    return title;
}

// Builds the board from a default one: walls, title, player, then the object with the code.
// Coordinates start at 1. The title must already fit between the walls, which boardTitle sees to
// by cutting it.
zzt::Board musicBoard(const std::string &title, const std::string &code) {
    zzt::Board board;
    board.name = title;
    const zzt::Tile wall{zzt::NORMAL_WALL, BORDER_COLOUR};
    for (int x = 1; x <= zzt::BOARD_WIDTH; ++x) board.at(x, 1) = board.at(x, zzt::BOARD_HEIGHT) = wall;
    for (int y = 1; y <= zzt::BOARD_HEIGHT; ++y) board.at(1, y) = board.at(zzt::BOARD_WIDTH, y) = wall;

    // Centred between the walls, the 58 columns 2 to 59.
    const int start = 2 + (zzt::BOARD_WIDTH - 2 - static_cast<int>(title.size())) / 2;
    // A title of 10 characters starts at 2 + 48 / 2 = 26 and fills columns 26 to 35. With an odd
    // length the division rounds down and the spare blank falls on the right.
    for (std::size_t k = 0; k < title.size(); ++k) {
        // In a text tile the element sets the colour and the colour byte holds the character,
        // which is why the letter goes into the second field.
        board.at(start + static_cast<int>(k), TITLE_ROW) = {zzt::WHITE_TEXT, static_cast<std::uint8_t>(title[k])};
    }

    zzt::Stat player;
    player.x = PLAYER_X;
    player.y = PLAYER_Y;
    // The player exists twice, as a tile here and as a stat in the list below, and both must name
    // the same square. The object follows the same rule.
    board.at(PLAYER_X, PLAYER_Y) = {zzt::PLAYER, PLAYER_COLOUR};
    board.info.reenterX = PLAYER_X;
    board.info.reenterY = PLAYER_Y;

    zzt::Stat object;
    object.x = OBJECT_X;
    object.y = OBJECT_Y;
    object.cycle = OBJECT_CYCLE;
    object.p1 = DOUBLE_NOTE;
    object.code = code;
    board.at(OBJECT_X, OBJECT_Y) = {zzt::OBJECT, OBJECT_COLOUR};

    // The order matters: ZZT takes stat 0 as the player, so the object comes second.
    board.stats = {player, object};
    return board;
}

std::vector<std::uint8_t> musicWorld(const std::string &name, const zzt::Board &board) {
    zzt::WorldInfo info;
    info.name = name;
    // ZZT shows board 0 as the title screen; P reloads the world by its name and starts here.
    info.currentBoard = 1;
    // The same board is written as board 0 and board 1, so the music plays on the title screen and
    // again after P. The code therefore takes its space in the file twice.
    return zzt::worldFile(info, {board, board});
}

int worldMain(int argc, char **argv) {
#ifdef SIGPIPE
    // A reader that goes away from the report must not end the run half-way.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    // Registered before the state is created, so that any failure from here on is cleaned up.
    setFailureCleanup(releaseRun);
    state = std::make_unique<RunState>();
    const int status = runWorld(argc, argv, *state);
    releaseRun();
    return status;
}

}  // namespace world
