#include "lib/base/outputfile.hpp"

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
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

WriteObstacle writeObstacle(const std::string &path) {
    std::error_code failed;
    const std::filesystem::file_status status = std::filesystem::status(path, failed);
    if (failed || !std::filesystem::exists(status)) return WriteObstacle::None;
    if (std::filesystem::is_directory(status)) return WriteObstacle::Directory;
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return WriteObstacle::ReadOnly;
    }
    // Replacing the file takes the right to delete it, which a program that has it open
    // without sharing that right withholds.
    const HANDLE handle = CreateFileA(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ? WriteObstacle::InUse
                                                                                 : WriteObstacle::None;
    }
    CloseHandle(handle);
    return WriteObstacle::None;
#else
    // Replacing a file only takes a writable directory; a file whose write permissions are all
    // off is one its owner keeps from being changed, and even a superuser's run leaves it alone.
    using std::filesystem::perms;
    const perms write = perms::owner_write | perms::group_write | perms::others_write;
    return (status.permissions() & write) == perms::none ? WriteObstacle::ReadOnly : WriteObstacle::None;
#endif
}

std::string obstacleMessage(const std::string &path) {
    const char *cause = nullptr;
    switch (writeObstacle(path)) {
        case WriteObstacle::None: return "";
        case WriteObstacle::Directory: cause = "it is a directory"; break;
        case WriteObstacle::ReadOnly: cause = "it is read-only"; break;
        case WriteObstacle::InUse: cause = "it is in use by another program"; break;
    }
    return "Could not write " + path + ": " + cause + ".";
}

bool OutputFile::open(const std::string &path) {
    discard();
    target = path;
    // A device or a pipe (/dev/null, a named pipe) cannot be replaced, only written to: a file
    // renamed over it would put an ordinary file in its place.
    std::error_code unknown;
    const std::filesystem::file_type kind = std::filesystem::status(path, unknown).type();
    if (kind == std::filesystem::file_type::character || kind == std::filesystem::file_type::block ||
        kind == std::filesystem::file_type::fifo || kind == std::filesystem::file_type::socket) {
        stream = std::fopen(path.c_str(), "wb");
        direct = stream != nullptr;
        return direct;
    }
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
    if (direct) {
        direct = false;
        return written && closed;
    }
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
    direct = false;
    if (!partial.empty()) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        partial.clear();
    }
}
