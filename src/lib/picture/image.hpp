// A picture in memory, drawn on with filled rectangles, lines and text, and written as PNG.
//
// The picture is 8-bit RGB, (0, 0) at the top left, x to the right and y down. Every drawing
// call clips to the picture: parts outside it are left out, so a caller may draw past an edge.
// Text uses the font of font.hpp, scaled by a whole factor.
#ifndef VELMORA_PICTURE_IMAGE_HPP
#define VELMORA_PICTURE_IMAGE_HPP

#include <cstdint>
#include <string>
#include <vector>

namespace picture {

struct Color {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Color &other) const {
        return red == other.red && green == other.green && blue == other.blue;
    }
    bool operator!=(const Color &other) const { return !(*this == other); }
};

class Image {
public:
    // width and height at least 1; the caller keeps width * height * 3 bytes within memory.
    Image(int width, int height, Color background);

    int width() const { return columns; }
    int height() const { return rows; }

    // The pixel at (x, y), which must be inside the picture.
    Color at(int x, int y) const;

    // The rectangle from (x, y), width by height pixels; nothing when either is 0 or less.
    void fillRect(int x, int y, int width, int height, Color color);

    // A line one pixel wide from (x0, y0) to (x1, y1), both ends drawn.
    void line(int x0, int y0, int x1, int y1, Color color);

    // Text with the top left of its first character cell at (x, y), each font pixel drawn
    // as scale by scale pixels (scale at least 1). Characters the font does not have are
    // drawn as a hollow box.
    void text(int x, int y, const std::string &text, Color color, int scale = 1);

    // The pixels, row by row from the top, three bytes (red, green, blue) each.
    const std::vector<std::uint8_t> &pixels() const { return data; }

private:
    void set(int x, int y, Color color);

    int columns;
    int rows;
    std::vector<std::uint8_t> data;
};

// The picture as the bytes of a PNG file (8-bit RGB, no interlace). Empty if the encoder
// could not get the memory it needs.
std::vector<std::uint8_t> encodePng(const Image &image);

}  // namespace picture

#endif
