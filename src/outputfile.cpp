#include "outputfile.hpp"

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#endif

namespace {

// Opens a new file for writing bytes; null when the name exists already or the file cannot be
// made.
std::FILE *createNew(const std::string &path) {
#ifdef _WIN32
    // The C library of Windows (msvcrt) takes fopen's "x" for no letter at all and empties a file
    // that exists. Its open() knows exclusive creation.
    const int descriptor = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (descriptor < 0) return nullptr;
    std::FILE *stream = _fdopen(descriptor, "wb");
    if (stream == nullptr) _close(descriptor);
    return stream;
#else
    return std::fopen(path.c_str(), "wbx");
#endif
}

}  // namespace

bool OutputFile::open(const std::string &path) {
    discard();
    target = path;
    // A name of its own in the same directory, so that the rename never crosses file systems;
    // "x" refuses to reuse a file that exists already.
    for (int attempt = 0; attempt < 100 && stream == nullptr; ++attempt) {
        partial = path + ".part" + std::to_string(attempt);
        stream = createNew(partial);
        if (stream == nullptr && !std::filesystem::exists(partial)) break;
    }
    if (stream == nullptr) partial.clear();
    return stream != nullptr;
}

void OutputFile::write(const void *data, std::size_t size) {
    if (stream != nullptr && size > 0) std::fwrite(data, 1, size, stream);
}

bool OutputFile::commit() {
    if (stream == nullptr) return false;
    const bool written = std::fflush(stream) == 0 && std::ferror(stream) == 0;
    const bool closed = std::fclose(stream) == 0;
    stream = nullptr;
    std::error_code failed;
    if (written && closed) std::filesystem::rename(partial, target, failed);
    if (!written || !closed || failed) {
        discard();
        return false;
    }
    partial.clear();
    return true;
}

void OutputFile::discard() {
    if (stream != nullptr) std::fclose(stream);
    stream = nullptr;
    if (!partial.empty()) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        partial.clear();
    }
}
