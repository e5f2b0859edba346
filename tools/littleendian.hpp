// Little-endian numbers in the bytes of a file being written, for the writers of module
// fixtures: at a place (the bytes grown to reach it), or appended.
#ifndef VELMORA_LITTLEENDIAN_HPP
#define VELMORA_LITTLEENDIAN_HPP

#include <cstddef>
#include <cstdint>
#include <vector>

inline void put8(std::vector<std::uint8_t> &bytes, std::size_t at, std::uint8_t value) {
    if (bytes.size() <= at) bytes.resize(at + 1);
    bytes[at] = value;
}

inline void put16(std::vector<std::uint8_t> &bytes, std::size_t at, std::uint16_t value) {
    put8(bytes, at, static_cast<std::uint8_t>(value & 0xFF));
    put8(bytes, at + 1, static_cast<std::uint8_t>(value >> 8));
}

inline void put32(std::vector<std::uint8_t> &bytes, std::size_t at, std::uint32_t value) {
    put16(bytes, at, static_cast<std::uint16_t>(value & 0xFFFF));
    put16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

inline void put8(std::vector<std::uint8_t> &bytes, std::uint8_t value) { bytes.push_back(value); }

inline void put16(std::vector<std::uint8_t> &bytes, std::uint16_t value) { put16(bytes, bytes.size(), value); }

inline void put32(std::vector<std::uint8_t> &bytes, std::uint32_t value) { put32(bytes, bytes.size(), value); }

#endif
