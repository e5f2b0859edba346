// A small bitmap font for the labels of pictures: the printable ASCII characters, 0x20 to
// 0x7E, each 5 pixels wide in a cell of 6 by TEXT_HEIGHT.
//
// Rows 0 to 6 of a glyph hold capitals, digits and the bodies of small letters, with the
// baseline under row 6; row 7 holds only the descenders of g, j, p, q and y.
#ifndef VELMORA_PICTURE_FONT_HPP
#define VELMORA_PICTURE_FONT_HPP

#include <cstdint>
#include <string>

namespace picture {

constexpr int GLYPH_WIDTH = 5;   // pixels of a glyph across
constexpr int TEXT_HEIGHT = 8;   // pixels of a glyph down, the descender row included
constexpr int TEXT_ADVANCE = 6;  // from one character's left edge to the next one's

// The glyph of a character: one byte per row, top first, bit 4 the leftmost pixel. Null when
// the font has no glyph for it (outside 0x20 to 0x7E).
const std::uint8_t *glyph(char character);

// The width in pixels of text drawn at a scale: from the first glyph's left edge to the last
// one's right edge, 0 for no text.
int textWidth(const std::string &text, int scale = 1);

}  // namespace picture

#endif
