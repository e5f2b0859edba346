// Wraps one file's bytes into the archives modules travel in: a .zip and a .gz, both without
// compression, so that no compressor is needed to make them and any reader can take them.
#ifndef VELMORA_ZIPARCHIVE_HPP
#define VELMORA_ZIPARCHIVE_HPP

#include <cstdint>
#include <string>
#include <vector>

// The CRC-32 of zip and gzip (polynomial 0xEDB88320, reflected, starting from and finished
// with all bits inverted): 0xCBF43926 for the nine bytes "123456789".
std::uint32_t crc32(const std::vector<std::uint8_t> &bytes);

// A .zip archive holding the bytes as its one file under the name (a path inside the archive,
// '/' between folders), stored (method 0): the local file header, the bytes, the central
// directory's one entry and the end of central directory record. Its date is 1980-01-01 00:00,
// the earliest a zip can name, so that the same bytes give the same archive. Throws
// std::invalid_argument for a name over 65535 bytes or a file over 4 GiB.
std::vector<std::uint8_t> zipArchive(const std::string &name, const std::vector<std::uint8_t> &bytes);

// A .gz file of the bytes under the name (stored in the header as the original file name),
// the data in deflate's stored blocks of at most 65535 bytes, no modification time.
std::vector<std::uint8_t> gzipFile(const std::string &name, const std::vector<std::uint8_t> &bytes);

#endif
