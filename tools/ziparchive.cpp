#include "ziparchive.hpp"

#include <algorithm>
#include <stdexcept>

#include "littleendian.hpp"

namespace {

// Record signatures of the zip format, little-endian as stored ("PK\3\4", "PK\1\2", "PK\5\6").
constexpr std::uint32_t LOCAL_FILE_HEADER = 0x04034b50;
constexpr std::uint32_t CENTRAL_DIRECTORY_ENTRY = 0x02014b50;
constexpr std::uint32_t END_OF_CENTRAL_DIRECTORY = 0x06054b50;
constexpr std::uint16_t VERSION_NEEDED = 10;  // 1.0: a stored file needs no more
constexpr std::uint16_t STORED = 0;
constexpr std::uint16_t DOS_DATE_1980_01_01 = (0 << 9) | (1 << 5) | 1;  // years since 1980, month, day
constexpr std::size_t MAX_STORED_BLOCK = 65535;

// The fields the local header and the central directory entry share, from "version needed"
// to the extra field's length.
void putFileFields(std::vector<std::uint8_t> &bytes, const std::string &name, std::uint32_t crc,
                   std::uint32_t size) {
    put16(bytes, VERSION_NEEDED);
    put16(bytes, 0);  // general purpose flags: none
    put16(bytes, STORED);
    put16(bytes, 0);  // time 00:00:00
    put16(bytes, DOS_DATE_1980_01_01);
    put32(bytes, crc);
    put32(bytes, size);  // compressed size
    put32(bytes, size);  // uncompressed size
    put16(bytes, static_cast<std::uint16_t>(name.size()));
    put16(bytes, 0);  // extra field length
}

}  // namespace

std::uint32_t crc32(const std::vector<std::uint8_t> &bytes) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
    }
    return ~crc;
}

std::vector<std::uint8_t> zipArchive(const std::string &name, const std::vector<std::uint8_t> &bytes) {
    if (name.size() > 0xFFFF) throw std::invalid_argument("a zip entry's name has 65535 bytes at most");
    if (bytes.size() > 0xFFFFFFFFu - 1024 - 2 * name.size()) {
        throw std::invalid_argument("a zip without its 64-bit extension holds less than 4 GiB");
    }
    const std::uint32_t crc = crc32(bytes);
    const auto size = static_cast<std::uint32_t>(bytes.size());
    std::vector<std::uint8_t> zip;
    put32(zip, LOCAL_FILE_HEADER);
    putFileFields(zip, name, crc, size);
    zip.insert(zip.end(), name.begin(), name.end());
    zip.insert(zip.end(), bytes.begin(), bytes.end());

    const auto directoryStart = static_cast<std::uint32_t>(zip.size());
    put32(zip, CENTRAL_DIRECTORY_ENTRY);
    put16(zip, VERSION_NEEDED);  // version made by: 1.0, MS-DOS attributes
    putFileFields(zip, name, crc, size);
    put16(zip, 0);  // file comment length
    put16(zip, 0);  // disk number start
    put16(zip, 0);  // internal attributes: binary
    put32(zip, 0);  // external attributes: a plain file
    put32(zip, 0);  // offset of the local header
    zip.insert(zip.end(), name.begin(), name.end());
    const auto directorySize = static_cast<std::uint32_t>(zip.size() - directoryStart);

    put32(zip, END_OF_CENTRAL_DIRECTORY);
    put16(zip, 0);  // this disk
    put16(zip, 0);  // the disk the directory starts on
    put16(zip, 1);  // entries on this disk
    put16(zip, 1);  // entries in all
    put32(zip, directorySize);
    put32(zip, directoryStart);
    put16(zip, 0);  // comment length
    return zip;
}

std::vector<std::uint8_t> gzipFile(const std::string &name, const std::vector<std::uint8_t> &bytes) {
    if (name.find('\0') != std::string::npos) throw std::invalid_argument("a gzip name ends at its first zero byte");
    std::vector<std::uint8_t> gz = {0x1F, 0x8B, 8, 0x08};  // magic, method deflate, flag: a name follows
    put32(gz, 0);                                          // no modification time
    put8(gz, 0);                                           // no compression level to tell
    put8(gz, 255);                                         // operating system unknown
    gz.insert(gz.end(), name.begin(), name.end());
    put8(gz, 0);

    // Deflate's stored blocks: a byte holding the last-block bit and block type 0, then the
    // length and its complement. Empty bytes still take one, empty, last block.
    std::size_t at = 0;
    do {
        const std::size_t length = std::min(MAX_STORED_BLOCK, bytes.size() - at);
        const bool last = at + length == bytes.size();
        put8(gz, last ? 1 : 0);
        put16(gz, static_cast<std::uint16_t>(length));
        put16(gz, static_cast<std::uint16_t>(~length & 0xFFFF));
        gz.insert(gz.end(), bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + length));
        at += length;
    } while (at < bytes.size());

    put32(gz, crc32(bytes));
    put32(gz, static_cast<std::uint32_t>(bytes.size() & 0xFFFFFFFF));  // the size modulo 2^32
    return gz;
}
