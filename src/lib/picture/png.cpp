// PNG through stb_image_write, which does the filtering, the deflate and the checksums.
#include "lib/picture/image.hpp"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include "stb_image_write.h"

namespace picture {

namespace {

// Adds at the end, so the file may arrive in several pieces; context is the vector whose address
// encodePng passes.
void append(void *context, void *data, int size) {
    auto *bytes = static_cast<std::vector<std::uint8_t> *>(context);
    const auto *from = static_cast<const std::uint8_t *>(data);
    bytes->insert(bytes->end(), from, from + size);
}

}  // namespace

std::vector<std::uint8_t> encodePng(const Image &image) {
    std::vector<std::uint8_t> bytes;
    const int rowBytes = image.width() * 3;
    // Rows lie without padding, hence a stride of width * 3. A result of 0 means failure, and
    // clearing drops anything already appended.
    if (stbi_write_png_to_func(append, &bytes, image.width(), image.height(), 3, image.pixels().data(), rowBytes) == 0) {
        bytes.clear();
    }
    return bytes;
}

}  // namespace picture
