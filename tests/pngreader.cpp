/*
 * Checks a PNG's chunk layout strictly, then lets stb_image decode the pixels, so a picture passes
 * only when both agree on its size. readPng runs layoutProblem first and returns at its first
 * complaint, so the decoder is given only files whose framing and CRCs hold. The macros before
 * stb_image.h compile the decoder into this file with internal linkage, for PNG data in memory
 * alone.
 */
#include "pngreader.hpp"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#include "stb_image.h"

namespace {

std::uint32_t bigEndian32(const std::string &file, std::size_t at) {
    std::uint32_t value = 0;
    // The cast keeps a byte of 0x80 or more from being sign-extended where char is signed.
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | std::uint8_t(file[at + i]);
    return value;
}

// CRC-32 as PNG files use it: polynomial 0xEDB88320 (reflected), start and final
// complement all ones.
std::uint32_t crc32(const std::string &bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char byte : bytes) {
        crc ^= std::uint8_t(byte);
        for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? crc >> 1 ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

std::string layoutProblem(const std::string &file, int &width, int &height) {
    const std::string signature = "\x89PNG\r\n\x1a\n";
    if (file.compare(0, signature.size(), signature) != 0) return "no PNG signature";
    std::vector<std::string> types;
    std::size_t at = signature.size();
    while (at < file.size()) {
        // Even an empty chunk has 12 bytes of length, type and CRC. Testing for them first keeps
        // the subtraction in the next check from wrapping below zero.
        if (file.size() - at < 12) return "a chunk cut short";
        const std::uint32_t length = bigEndian32(file, at);
        if (file.size() - at - 12 < length) return "a chunk longer than the file";
        const std::string typeAndData = file.substr(at + 4, 4 + std::size_t(length));
        if (crc32(typeAndData) != bigEndian32(file, at + 8 + length)) return "a chunk's CRC is wrong";
        const std::string type = typeAndData.substr(0, 4);
        if (types.empty()) {
            if (type != "IHDR" || length != 13) return "IHDR is not the first chunk, of 13 bytes";
            width = int(bigEndian32(file, at + 8));
            height = int(bigEndian32(file, at + 12));
            // Skips the 4-byte type, width and height. The literal compared with the rest needs
            // its explicit length of 5 because it holds zero bytes.
            const std::string rest = typeAndData.substr(12);
            if (rest != std::string("\x08\x02\x00\x00\x00", 5)) return "not 8-bit RGB without interlace";
        }
        types.push_back(type);
        at += 12 + std::size_t(length);
        if (type == "IEND") break;
    }
    if (types.empty() || types.back() != "IEND") return "no IEND chunk";
    if (at != file.size()) return "bytes after IEND";
    return "";
}

}  // namespace

// Rows are packed without padding: in a picture 10 pixels wide, (2, 1) starts at byte (1 * 10 + 2)
// * 3 = 36.
picture::Color PngContents::at(int x, int y) const {
    const std::size_t offset = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
    return {pixels[offset], pixels[offset + 1], pixels[offset + 2]};
}

PngContents readPng(const std::string &file) {
    PngContents png;
    png.problem = layoutProblem(file, png.width, png.height);
    if (!png.problem.empty()) return png;
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc *decoded = stbi_load_from_memory(reinterpret_cast<const stbi_uc *>(file.data()), int(file.size()), &width,
                                             &height, &channels, 3);
    if (decoded == nullptr) {
        png.problem = std::string("stb_image cannot decode it: ") + stbi_failure_reason();
        return png;
    }
    if (width != png.width || height != png.height) png.problem = "decoded size differs from IHDR";
    png.pixels.assign(decoded, decoded + std::size_t(width) * std::size_t(height) * 3);
    stbi_image_free(decoded);
    return png;
}
