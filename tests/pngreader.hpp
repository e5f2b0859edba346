// A reader of the PNG files the programs write, for the tests. The file's layout is checked
// here from the format's own description: the 8-byte signature, then chunks of a 4-byte
// big-endian length, a 4-byte type, the data and a CRC-32 of type and data; IHDR first (13
// bytes: width, height, bit depth 8, colour type 2 for RGB, compression 0, filter 0,
// interlace 0), IEND last and empty. The pixels are decoded by stb_image, a decoder that
// shares no code with the writer.
#ifndef VELMORA_TESTS_PNGREADER_HPP
#define VELMORA_TESTS_PNGREADER_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "lib/picture/image.hpp"

struct PngContents {
    std::string problem;  // empty when the file is a well-formed 8-bit RGB PNG
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // row by row from the top, red, green, blue

    // The pixel at (x, y), inside the picture.
    picture::Color at(int x, int y) const;
};

PngContents readPng(const std::string &file);

#endif
