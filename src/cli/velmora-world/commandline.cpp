/*
 * Turns the words of the command line into a world::Job, or into the verdict Help or Malformed. A
 * first pass looks for --help alone; a second collects values and flags into a local job, refusing
 * repeats and unknown options. Only then are the combinations checked, since options may come in
 * any order, and the task and output kind derived from what was given. The caller's job is
 * assigned in the last step, so every earlier return leaves it as it was.
 */
#include "cli/velmora-world/commandline.hpp"

#include <cstring>
#include <filesystem>

#include "lib/world/intoworld.hpp"
#include "lib/zzt/boardfile.hpp"

namespace {

bool same(const char *argument, const char *option) { return std::strcmp(argument, option) == 0; }

// Only A to Z are folded, whatever the locale, so SONG.ZZT gives ".zzt". A name that is just
// ".zzt" counts as having no extension and gives an empty string.
std::string lowerExtension(const std::string &path) {
    std::string extension = std::filesystem::path(path).extension().string();
    for (char &c : extension) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return extension;
}

// "X,Y" with X 1..60 and Y 1..25, in decimal digits.
bool parseTile(const std::string &text, int &x, int &y) {
    // The split is at the first comma; a second one lands in the Y part and fails the length or
    // digit test there.
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    const std::string parts[] = {text.substr(0, comma), text.substr(comma + 1)};
    int values[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        // Two digits at most keep the value under 100, so it cannot overflow. "05,7" is accepted
        // as 5,7, while "005,7" is refused.
        if (parts[k].empty() || parts[k].size() > 2) return false;
        for (char c : parts[k]) {
            if (c < '0' || c > '9') return false;
            values[k] = values[k] * 10 + (c - '0');
        }
    }
    // Both are set before the range check, so "0,5" returns false with x already 0; a caller must
    // not use them after a refusal.
    x = values[0];
    y = values[1];
    return x >= 1 && x <= zzt::BOARD_WIDTH && y >= 1 && y <= zzt::BOARD_HEIGHT;
}

}  // namespace

// The title limit and default object name come from the library's constants and follow them. The
// tile ranges are typed into the text, so a change of the board's size must be made here too.
std::string usageText() {
    return std::string("velmora-world - Puts ZZT-OOP code into a ZZT world or board file\n"
                       "Usage: velmora-world code.txt -o FILE [--title TEXT] [--loop] [--compact]\n"
                       "       velmora-world code.txt --into WORLD.zzt --board N|NAME -o FILE.zzt [options]\n"
                       "       velmora-world --boards WORLD.zzt [--name NAME]\n"
                       "The code is ZZT-OOP text, as velmora -o writes it; - reads standard input.\n"
                       "Options:\n"
                       "  -o FILE         Write a world that plays the code on its title screen\n"
                       "                  (FILE.zzt), a board to import in ZZT's editor (FILE.brd),\n"
                       "                  or the code itself as text, as --loop leaves it (FILE.txt).\n"
                       "  --title TEXT    The board's name, also shown as text on it. Default: the\n"
                       "                  code file's name. At most ") +
           std::to_string(zzt::BOARD_NAME_LIMIT) +
           " characters.\n"
           "  --into WORLD    Add the code to a board of this ZZT world instead, as one\n"
           "                  more object; everything else stays as it was. -o may name\n"
           "                  WORLD itself: the world as it was is kept as NAME.BAK.\n"
           "  --board N|NAME  The board: its number as --boards lists it (0 is the title\n"
           "                  screen) or its exact name.\n"
           "  --at X,Y        The empty tile for the object (1..60, 1..25). Default: an\n"
           "                  empty tile out of the way of play.\n"
           "  --name NAME     The object's name, its first line @NAME. Default: " +
           world::DEFAULT_OBJECT_NAME +
           ".\n"
           "  --replace       Replace the code of the object of that name on the board,\n"
           "                  keeping its tile, colour, character and cycle.\n"
           "  --loop          Make the music repeat for as long as the board is active,\n"
           "                  with no gap at game speed 4.\n"
           "  --compact       Rewrite the code into fewer bytes that ZZT plays the same.\n"
           "  --boards WORLD  List the world's boards: bytes and stats used, and whether\n"
           "                  each holds an object of the name.\n"
           "  --help          Print this page.\n";
}

CommandLine parseCommandLine(int argc, const char *const *argv, world::Job &job) {
    // This runs before anything is judged, so --help wins over errors elsewhere and even where it
    // stands as another option's value.
    for (int i = 1; i < argc; ++i) {
        if (same(argv[i], "--help")) return CommandLine::Help;
    }
    world::Job parsed;
    bool inputGiven = false;
    bool outputGiven = false;
    bool intoGiven = false;
    bool boardsGiven = false;
    bool nameGiven = false;
    bool replaceGiven = false;
    std::string at;
    // The options that take a value, each at most once.
    struct ValueOption {
        const char *name;
        std::string *value;
        bool *given;
    };
    // The entries point into parsed and the locals above, so a match stores straight into place.
    // --into and --boards share parsed.world; their separate flags tell them apart, and giving
    // both is refused below.
    const ValueOption valueOptions[] = {
        {"-o", &parsed.output, &outputGiven},          {"--title", &parsed.title, &parsed.titleGiven},
        {"--into", &parsed.world, &intoGiven},         {"--boards", &parsed.world, &boardsGiven},
        {"--board", &parsed.board, &parsed.boardGiven}, {"--at", &at, &parsed.atGiven},
        {"--name", &parsed.objectName, &nameGiven},
    };
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        const ValueOption *option = nullptr;
        for (const ValueOption &candidate : valueOptions) {
            if (same(argument, candidate.name)) option = &candidate;
        }
        if (option != nullptr) {
            // The test for a last word comes first, so the read of the next one stays inside argv.
            // That word is taken unexamined: "-o --loop" names an output file "--loop".
            if (i + 1 == argc || *option->given) return CommandLine::Malformed;
            *option->value = argv[++i];
            *option->given = true;
        } else if (same(argument, "--replace")) {
            if (replaceGiven) return CommandLine::Malformed;
            replaceGiven = true;
        } else if (same(argument, "--loop") || same(argument, "--compact")) {
            // The flag doubles as the record of having been seen, so finding it already true means
            // a repeat.
            bool &flag = same(argument, "--loop") ? parsed.loop : parsed.compact;
            if (flag) return CommandLine::Malformed;
            flag = true;
        } else if (argument[0] == '-' && argument[1] != '\0') {
            return CommandLine::Malformed;  // an unknown option
        } else {
            // A lone "-" gets here too, as the name for standard input.
            if (inputGiven) return CommandLine::Malformed;
            parsed.input = argument;
            inputGiven = true;
        }
    }
    parsed.replace = replaceGiven;
    if (nameGiven && !world::validObjectName(parsed.objectName)) return CommandLine::Malformed;
    if (parsed.atGiven && !parseTile(at, parsed.atX, parsed.atY)) return CommandLine::Malformed;
    // These make sense only with --into. --name is kept apart because --boards accepts it as well.
    const bool intoOnly = parsed.boardGiven || parsed.atGiven || replaceGiven;
    if (boardsGiven) {
        // Only the world and the name to look for.
        if (intoGiven || inputGiven || outputGiven || parsed.titleGiven || intoOnly || parsed.loop || parsed.compact) {
            return CommandLine::Malformed;
        }
        parsed.task = world::Task::Boards;
    } else {
        if (!inputGiven || !outputGiven) return CommandLine::Malformed;
        // With --into only --title is out of place; without it, the --into options and --name are.
        // A missing --board passes here.
        if (intoGiven ? parsed.titleGiven : intoOnly || nameGiven) return CommandLine::Malformed;
        parsed.task = intoGiven ? world::Task::Into : world::Task::Pack;
        const std::string extension = lowerExtension(parsed.output);
        if (extension == ".zzt") {
            parsed.kind = world::OutputKind::World;
        } else if (extension == ".brd" && !intoGiven) {
            // An existing world can only be written back as a world, so .brd and .txt are refused
            // with --into.
            parsed.kind = world::OutputKind::Board;
        } else if (extension == ".txt" && !intoGiven) {
            parsed.kind = world::OutputKind::Code;
        } else {
            return CommandLine::Malformed;
        }
    }
    // The world must be a named file; "-" is not accepted for it as it is for the code. A new file
    // has no world, hence the test of the two flags first.
    if ((intoGiven || boardsGiven) && (parsed.world.empty() || parsed.world == "-")) return CommandLine::Malformed;
    job = parsed;
    return CommandLine::Run;
}
