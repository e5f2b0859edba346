#include "lib/base/inputfile.hpp"

#include <cstdio>
#include <filesystem>
#include <new>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

WholeFile readStream(std::FILE *stream, std::string &bytes) {
    char buffer[65536];
    std::size_t count;
    try {
        while ((count = std::fread(buffer, 1, sizeof buffer, stream)) > 0) bytes.append(buffer, count);
    } catch (const std::bad_alloc &) {
        bytes.clear();
        bytes.shrink_to_fit();
        return WholeFile::TooLarge;
    }
    return std::ferror(stream) == 0 ? WholeFile::Read : WholeFile::Unreadable;
}

}  // namespace

WholeFile readWholeFile(const std::string &path, std::string &bytes) {
    bytes.clear();
    if (path == "-") {
#ifdef _WIN32
        // Standard input starts as a text stream on Windows, which would take the CR out of
        // every CR LF and end at the first 0x1A byte.
        if (_setmode(_fileno(stdin), _O_BINARY) == -1) return WholeFile::Unreadable;
#endif
        return readStream(stdin, bytes);
    }
    // Some systems open a directory for reading; it holds no bytes either way.
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) return WholeFile::Unreadable;
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return WholeFile::Unreadable;
    const WholeFile read = readStream(file, bytes);
    std::fclose(file);
    return read;
}
