#include "outputfile.hpp"

#include <filesystem>
#include <system_error>

bool OutputFile::open(const std::string &path) {
    discard();
    target = path;
    // A name of its own in the same directory, so that the rename never crosses file systems;
    // "x" refuses to reuse a file that exists already.
    for (int attempt = 0; attempt < 100 && stream == nullptr; ++attempt) {
        partial = path + ".part" + std::to_string(attempt);
        stream = std::fopen(partial.c_str(), "wbx");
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
