#include "lib/zzt/oopreader.hpp"

namespace zzt {

namespace {

bool wordCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' || c == '_';
}

// A word as ZZT reads one for a command, a condition or a direction: spaces skipped, then the
// word characters, in capitals. end is the first byte after it.
struct Word {
    std::string text;
    std::size_t end;
};

Word readWord(const std::string &code, std::size_t position) {
    while (position < code.size() && code[position] == ' ') ++position;
    Word word{"", position};
    for (; word.end < code.size() && wordCharacter(code[word.end]); ++word.end) {
        const char c = code[word.end];
        word.text += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return word;
}

bool oneOf(const std::string &word, std::initializer_list<const char *> words) {
    for (const char *candidate : words) {
        if (word == candidate) return true;
    }
    return false;
}

// A direction of a move, #try or "blocked": a word, after any number of the words that turn
// the direction after them (CW, CCW, OPP, RNDP).
std::size_t skipDirection(const std::string &code, std::size_t position) {
    Word word = readWord(code, position);
    while (oneOf(word.text, {"CW", "CCW", "OPP", "RNDP"})) word = readWord(code, word.end);
    return word.end;
}

// A condition of #if: NOT before another, ALLIGNED, CONTACT, ENERGIZED alone, BLOCKED and a
// direction, ANY and a kind of tile, or a flag's name.
std::size_t skipCondition(const std::string &code, std::size_t position) {
    Word word = readWord(code, position);
    while (word.text == "NOT") word = readWord(code, word.end);
    if (word.text == "BLOCKED") return skipDirection(code, word.end);
    if (word.text == "ANY") return readOopTile(code, word.end).end;
    return word.end;
}

std::size_t lineEnd(const std::string &code, std::size_t position) {
    while (position < code.size() && code[position] != LINE_END && code[position] != NUL) ++position;
    return position;
}

// Past the CR or NUL that ends a line, if there is one.
std::size_t afterEnd(const std::string &code, std::size_t end) { return end < code.size() ? end + 1 : end; }

void readCommand(const std::string &code, OopStatement &statement) {
    std::size_t position = statement.start + 1;
    for (;;) {
        Word word = readWord(code, position);
        if (word.text == "THEN") word = readWord(code, word.end);
        statement.command = word.text;
        statement.commandEnd = word.end;
        if (word.text.empty()) return;
        ++statement.commandsCounted;
        const bool guard = word.text == "IF" || word.text == "TRY";
        if (!guard) return;
        if (statement.guard == OopStatement::Guard::None) {
            statement.guard = word.text == "IF" ? OopStatement::Guard::If : OopStatement::Guard::Try;
        }
        position = word.text == "IF" ? skipCondition(code, word.end) : skipDirection(code, word.end);
    }
}

}  // namespace

OopTile readOopTile(const std::string &code, std::size_t position) {
    // ZZT's colours of the words, in the order of its colour numbers from 9.
    static const char *const colours[] = {"BLUE", "GREEN", "CYAN", "RED", "PURPLE", "YELLOW", "WHITE"};
    OopTile tile;
    Word word = readWord(code, position);
    for (int k = 0; k < 7; ++k) {
        if (word.text == colours[k]) {
            tile.colour = 9 + k;
            word = readWord(code, word.end);
            break;
        }
    }
    tile.element = word.text;
    tile.end = word.end;
    return tile;
}

OopStatement readOopStatement(const std::string &code, std::size_t position) {
    OopStatement statement;
    statement.start = position;
    if (position >= code.size() || code[position] == NUL) {
        statement.kind = LineKind::Halt;
        statement.end = position;
        statement.next = afterEnd(code, position);
        return statement;
    }
    statement.kind = code[position] == LINE_END ? LineKind::Blank : classifyLine(code.substr(position, 1));
    statement.end = lineEnd(code, position);
    statement.next = afterEnd(code, statement.end);
    switch (statement.kind) {
        case LineKind::Command: readCommand(code, statement); break;
        case LineKind::Move: {
            // The move ends with its direction; the next statement starts right after it, on the
            // same line unless a CR follows.
            statement.end = skipDirection(code, position + 1);
            const bool lineEnds = statement.end < code.size() && code[statement.end] == LINE_END;
            statement.next = lineEnds ? statement.end + 1 : statement.end;
            break;
        }
        case LineKind::Blank:
        case LineKind::Label:
        case LineKind::Comment:
        case LineKind::Name:
        case LineKind::Text:
        case LineKind::Halt: break;
    }
    return statement;
}

std::vector<PlacedStatement> codeStatements(const std::string &code) {
    std::vector<PlacedStatement> statements;
    int line = 1;
    std::size_t lineStart = 0;
    for (std::size_t position = 0; position < code.size();) {
        const OopStatement statement = readOopStatement(code, position);
        statements.push_back({statement, line, lineStart});
        for (; position < statement.next; ++position) {
            if (code[position] == LINE_END) {
                ++line;
                lineStart = position + 1;
            }
        }
    }
    return statements;
}

std::string codeLine(const std::string &code, std::size_t lineStart) {
    const std::size_t end = code.find(LINE_END, lineStart);
    return code.substr(lineStart, end == std::string::npos ? std::string::npos : end - lineStart);
}

bool afterNul(const std::string &code, const PlacedStatement &placed) {
    return code.substr(placed.lineStart, placed.statement.start - placed.lineStart).find(NUL) != std::string::npos;
}

}  // namespace zzt
