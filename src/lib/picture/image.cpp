/*
 * Every shape ends up as single pixels: text turns each lit glyph bit into a fillRect, and
 * fillRect and line both store through set. Because set drops a pixel outside the picture, line
 * can walk past an edge without checks of its own, while fillRect narrows its loops beforehand.
 * The constructor fills the bytes directly, and at reads them with no bounds test.
 */
#include "lib/picture/image.hpp"

#include <algorithm>
#include <cstdlib>

#include "lib/picture/font.hpp"

namespace picture {

namespace {

// A glyph for characters the font lacks: a hollow box the size of a capital.
constexpr std::uint8_t MISSING_GLYPH[TEXT_HEIGHT] = {0x1F, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1F, 0x00};

}  // namespace

Image::Image(int width, int height, Color background)
    : columns(width), rows(height), data(std::size_t(width) * std::size_t(height) * 3) {
    for (std::size_t at = 0; at < data.size(); at += 3) {
        data[at] = background.red;
        data[at + 1] = background.green;
        data[at + 2] = background.blue;
    }
}

Color Image::at(int x, int y) const {
    // Widened before multiplying, so that a large picture cannot overflow int. At 10 columns, (3,
    // 2) is pixel 23, byte 69.
    const std::size_t offset = (std::size_t(y) * std::size_t(columns) + std::size_t(x)) * 3;
    return {data[offset], data[offset + 1], data[offset + 2]};
}

void Image::set(int x, int y, Color color) {
    if (x < 0 || y < 0 || x >= columns || y >= rows) return;
    const std::size_t offset = (std::size_t(y) * std::size_t(columns) + std::size_t(x)) * 3;
    data[offset] = color.red;
    data[offset + 1] = color.green;
    data[offset + 2] = color.blue;
}

void Image::fillRect(int x, int y, int width, int height, Color color) {
    // Clipped first, in 64 bits, so that a rectangle far outside costs nothing.
    const long long left = std::max<long long>(x, 0);
    const long long top = std::max<long long>(y, 0);
    // One past the last column: x -3 and width 5 give columns 0 and 1. A width of 0 or less puts
    // right at or before left, so nothing is drawn.
    const long long right = std::min<long long>(static_cast<long long>(x) + width, columns);
    const long long bottom = std::min<long long>(static_cast<long long>(y) + height, rows);
    for (long long row = top; row < bottom; ++row) {
        for (long long column = left; column < right; ++column) set(int(column), int(row), color);
    }
}

void Image::line(int x0, int y0, int x1, int y1, Color color) {
    // Bresenham's walk, in 64 bits so that no difference of two ints overflows.
    long long x = x0;
    long long y = y0;
    const long long dx = std::llabs(static_cast<long long>(x1) - x0);
    // Kept negative, so that error weighs both axes in one sum: (0, 0) to (2, 1) starts at 2 - 1 =
    // 1 and draws (0, 0), (1, 1), (2, 1).
    const long long dy = -std::llabs(static_cast<long long>(y1) - y0);
    const int stepX = x0 < x1 ? 1 : -1;
    const int stepY = y0 < y1 ? 1 : -1;
    long long error = dx + dy;
    for (;;) {
        set(int(x), int(y), color);
        if (x == x1 && y == y1) return;
        // Taken once, before either step changes error; when both tests pass, the move is
        // diagonal.
        const long long twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += stepX;
        }
        if (twice <= dx) {
            error += dx;
            y += stepY;
        }
    }
}

void Image::text(int x, int y, const std::string &text, Color color, int scale) {
    int left = x;
    for (char character : text) {
        const std::uint8_t *rowsOfGlyph = glyph(character);
        if (rowsOfGlyph == nullptr) rowsOfGlyph = MISSING_GLYPH;
        for (int row = 0; row < TEXT_HEIGHT; ++row) {
            for (int column = 0; column < GLYPH_WIDTH; ++column) {
                // Column 0 is bit 4, so 0x11 lights columns 0 and 4. Unlit bits leave what was
                // there.
                if ((rowsOfGlyph[row] >> (GLYPH_WIDTH - 1 - column) & 1) == 0) continue;
                fillRect(left + column * scale, y + row * scale, scale, scale, color);
            }
        }
        left += TEXT_ADVANCE * scale;
    }
}

}  // namespace picture
