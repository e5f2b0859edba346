#include "lib/zzt/ooptext.hpp"

#include <cstdio>
#include <filesystem>
#include <new>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace zzt {

namespace {

bool readStream(std::FILE *stream, std::string &text) {
    char buffer[65536];
    std::size_t count;
    try {
        while ((count = std::fread(buffer, 1, sizeof buffer, stream)) > 0) text.append(buffer, count);
    } catch (const std::bad_alloc &) {
        // Standard input may never end (a device such as /dev/zero): what memory cannot hold
        // is no code that a program could read.
        text.clear();
        text.shrink_to_fit();
        return false;
    }
    return std::ferror(stream) == 0;
}

}  // namespace

bool readTextFile(const std::string &path, std::string &text) {
    text.clear();
    if (path == "-") {
#ifdef _WIN32
        // Standard input starts as a text stream on Windows, which would take the CR out of
        // every CR LF and end at the first 0x1A byte.
        if (_setmode(_fileno(stdin), _O_BINARY) == -1) return false;
#endif
        return readStream(stdin, text);
    }
    // Some systems open a directory for reading; it holds no text either way.
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) return false;
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    const bool read = readStream(file, text);
    std::fclose(file);
    return read;
}

std::vector<std::string> splitLines(const std::string &text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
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
        code += LINE_END;
    }
    return code;
}

LineKind classifyLine(const std::string &line) {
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
