/*
 * Cuts text into lines at any mix of line ends, joins lines into stored code, and classifies or
 * quotes a single line; no state is kept between calls.
 */
#include "lib/zzt/ooptext.hpp"

namespace zzt {

std::vector<std::string> splitLines(const std::string &text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        // Blank lines are kept as empty strings: "a\r\n\nb" gives "a", "" and "b".
        lines.push_back(text.substr(start, end - start));
        // CR LF is one line end.
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

std::string storedCode(const std::vector<std::string> &lines) {
    std::string code;
    for (const std::string &line : lines) {
        code += line;
        // No lines give empty code, but one empty line gives a lone CR.
        code += LINE_END;
    }
    return code;
}

LineKind classifyLine(const std::string &line) {
    // Must precede the switch: line[0] of an empty string reads as NUL, which would give Halt.
    if (line.empty()) return LineKind::Blank;
    switch (line[0]) {
        case '#': return LineKind::Command;
        case '/':
        case '?': return LineKind::Move;
        case ':': return LineKind::Label;
        case '\'': return LineKind::Comment;
        case '@': return LineKind::Name;
        case '\0': return LineKind::Halt;
        default: return LineKind::Text;
    }
}

std::string visibleText(const std::string &line) {
    std::string shown;
    for (char c : line) {
        if (c == '\0') {
            shown += "<NUL>";
        } else {
            shown += c;
        }
    }
    return shown;
}

}  // namespace zzt
