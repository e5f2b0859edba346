#include <gtest/gtest.h>

#include <string>

#include "lib/picture/font.hpp"
#include "lib/picture/image.hpp"
#include "pngreader.hpp"

namespace {

const picture::Color WHITE{255, 255, 255};
const picture::Color BLACK{0, 0, 0};
const picture::Color RED{220, 30, 30};

// The picture as text, one string per row: '#' where the pixel is `ink`, '.' elsewhere.
std::vector<std::string> art(const picture::Image &image, picture::Color ink) {
    std::vector<std::string> rows;
    for (int y = 0; y < image.height(); ++y) {
        std::string row;
        for (int x = 0; x < image.width(); ++x) row += image.at(x, y) == ink ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

TEST(Picture, RectanglesAreFilledAndClippedAtEveryEdge) {
    picture::Image image(6, 4, WHITE);
    image.fillRect(1, 1, 2, 2, BLACK);    // wholly inside
    image.fillRect(4, -3, 5, 5, BLACK);   // past the top and the right edge
    image.fillRect(-2, 3, 3, 9, BLACK);   // past the left and the bottom edge
    image.fillRect(0, 0, 0, 4, BLACK);    // no width: nothing
    image.fillRect(0, 0, 3, -1, BLACK);   // negative height: nothing
    image.fillRect(1000000, 1000000, 2147483647, 2147483647, BLACK);  // far outside: nothing
    EXPECT_EQ(art(image, BLACK), (std::vector<std::string>{
                                     "....##",
                                     ".##.##",
                                     ".##...",
                                     "#.....",
                                 }));
}

TEST(Picture, LinesIncludeBothEndsAndClip) {
    picture::Image image(7, 5, WHITE);
    image.line(0, 0, 6, 0, BLACK);   // across the top
    image.line(6, 4, 6, 2, BLACK);   // up the right, drawn from the bottom end
    image.line(0, 1, 3, 4, BLACK);   // a diagonal: one pixel a row
    image.line(-5, 4, 1, 4, BLACK);  // starts outside: only (0, 4) and (1, 4) show
    EXPECT_EQ(art(image, BLACK), (std::vector<std::string>{
                                     "#######",
                                     "#......",
                                     ".#....#",
                                     "..#...#",
                                     "##.#..#",
                                 }));
}

// A line that runs off the right edge stops there: the pixels past it are not the next row's
// first ones, and on the last row they lie past the picture's memory.
TEST(Picture, LinesOffTheRightEdgeStayInTheirRow) {
    picture::Image image(5, 3, WHITE);
    image.line(2, 0, 9, 0, BLACK);    // from (2, 0) off the right
    image.line(6, 1, 9, 1, BLACK);    // wholly right of the picture: nothing
    image.line(3, 2, 12, 2, BLACK);   // off the right of the last row
    image.line(3, -1, 8, 4, BLACK);   // a diagonal: of (3, -1) ... (8, 4) only (4, 0) is inside
    EXPECT_EQ(art(image, BLACK), (std::vector<std::string>{
                                     "..###",
                                     ".....",
                                     "...##",
                                 }));
}

// The glyphs are 5 by 8, a character every 6 pixels; "A" is drawn as
//   .###.  #...#  #...#  #####  #...#  #...#  #...#  .....
TEST(Picture, TextIsDrawnGlyphByGlyphAndScaled) {
    picture::Image image(13, 9, WHITE);
    image.text(1, 0, "A-", RED);
    EXPECT_EQ(art(image, RED), (std::vector<std::string>{
                                   "..###........",
                                   ".#...#.......",
                                   ".#...#.......",
                                   ".#####.#####.",
                                   ".#...#.......",
                                   ".#...#.......",
                                   ".#...#.......",
                                   ".............",
                                   ".............",
                               }));

    // At scale 2 each pixel of "l" (.##.. then ..#.. five times, .###.) is a 2 by 2 block.
    picture::Image doubled(10, 16, WHITE);
    doubled.text(0, 0, "l", BLACK, 2);
    EXPECT_EQ(art(doubled, BLACK)[0], "..####....");
    EXPECT_EQ(art(doubled, BLACK)[1], "..####....");
    EXPECT_EQ(art(doubled, BLACK)[2], "....##....");
    EXPECT_EQ(art(doubled, BLACK)[12], "..######..");
    EXPECT_EQ(art(doubled, BLACK)[14], "..........");

    // And each character advances twice the cell, 12 pixels: the second "l" from x 12.
    picture::Image pair(24, 16, WHITE);
    pair.text(0, 0, "ll", BLACK, 2);
    EXPECT_EQ(art(pair, BLACK)[0], "..####........####......");
    EXPECT_EQ(art(pair, BLACK)[12], "..######......######....");
}

TEST(Picture, DescendersUseTheEighthRowAndUnknownCharactersAreBoxes) {
    picture::Image image(11, 8, WHITE);
    image.text(0, 0, "g\x01", BLACK);
    const std::vector<std::string> rows = art(image, BLACK);
    // g in columns 0 to 4, a gap, the box in columns 6 to 10, as tall as a capital.
    EXPECT_EQ(rows[3], "#...#.#...#");
    EXPECT_EQ(rows[6], "....#.#####");  // the g's hook; the box's bottom row
    EXPECT_EQ(rows[7], ".###.......");  // the g's tail below the baseline, the box ends above
}

TEST(Picture, EveryPrintableCharacterHasAGlyph) {
    for (int code = 0x20; code <= 0x7E; ++code) EXPECT_NE(picture::glyph(char(code)), nullptr) << code;
    EXPECT_EQ(picture::glyph('\x7F'), nullptr);
    EXPECT_EQ(picture::glyph('\x1F'), nullptr);
    EXPECT_EQ(picture::glyph(char(0xE9)), nullptr);
    // A space has no ink; "|" is the middle column all the way down the body.
    for (int row = 0; row < picture::TEXT_HEIGHT; ++row) {
        EXPECT_EQ(picture::glyph(' ')[row], 0);
        EXPECT_EQ(picture::glyph('|')[row], row < 7 ? 0x04 : 0x00);
    }
}

// Three glyphs of 5 with two gaps of 1 between them: 17 pixels, twice that at scale 2.
TEST(Picture, TextWidthSpansFirstToLastGlyph) {
    EXPECT_EQ(picture::textWidth(""), 0);
    EXPECT_EQ(picture::textWidth("C"), 5);
    EXPECT_EQ(picture::textWidth("C#3"), 17);
    EXPECT_EQ(picture::textWidth("C#3", 2), 34);
}

// Every pixel a different colour from its position, so that a swapped channel, a row out of
// place or a wrong stride shows.
TEST(Picture, PngHoldsEveryPixelAsDrawn) {
    constexpr int width = 37;
    constexpr int height = 11;
    auto colour = [](int x, int y) {
        return picture::Color{std::uint8_t(x * 7), std::uint8_t(y * 23), std::uint8_t(x * y % 256)};
    };
    picture::Image image(width, height, WHITE);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) image.fillRect(x, y, 1, 1, colour(x, y));
    }
    const std::vector<std::uint8_t> bytes = picture::encodePng(image);
    const PngContents png = readPng(std::string(bytes.begin(), bytes.end()));
    ASSERT_EQ(png.problem, "");
    ASSERT_EQ(png.width, width);
    ASSERT_EQ(png.height, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) ASSERT_EQ(png.at(x, y), colour(x, y)) << x << ", " << y;
    }
}

TEST(Picture, TheTestsPngReaderFindsDamage) {
    picture::Image image(3, 2, RED);
    const std::vector<std::uint8_t> bytes = picture::encodePng(image);
    const std::string good(bytes.begin(), bytes.end());
    EXPECT_EQ(readPng(good).problem, "");
    std::string flipped = good;
    flipped[18] = char(flipped[18] ^ 1);  // a bit of the width, inside IHDR's CRC
    EXPECT_EQ(readPng(flipped).problem, "a chunk's CRC is wrong");
    EXPECT_EQ(readPng(good.substr(0, good.size() - 1)).problem, "a chunk cut short");
    EXPECT_EQ(readPng("GIF89a" + good.substr(6)).problem, "no PNG signature");
}

}  // namespace
