// Builds module files from a short description, for the tests, the demo and the benchmarks.
#ifndef VELMORA_MODBUILDER_HPP
#define VELMORA_MODBUILDER_HPP

#include <cstdint>
#include <string>
#include <vector>

struct SampleInfo {
    std::uint16_t lengthWords = 0;  // sample length in 16-bit words
    std::uint8_t volume = 64;       // 0 to 64 in a valid file
    bool looped = false;            // repeats its whole length, so a tracker can hold a note
};

struct CellInfo {
    int pattern = 0;
    int row = 0;                 // 0 to 63
    int channel = 1;             // counting from 1
    std::uint16_t period = 0;    // 0 = no note; at most 4095
    std::uint8_t sample = 0;     // 0 = no sample; at most 255 (a valid file uses 0 to 31)
    std::uint8_t effect = 0;     // effect command 0 to 15
    std::uint8_t parameter = 0;  // effect parameter
};

struct ModDescription {
    std::string tag = "M.K.";  // the four bytes at offset 1080; empty for the old 15-sample layout
    std::vector<std::uint8_t> afterTag;  // header bytes between the tag and the first pattern
    int channels = 4;          // cells per row in the pattern data
    std::string title = "velmora test";
    std::vector<SampleInfo> samples;  // samples 1, 2, ...; the rest have length 0
    std::vector<std::string> sampleNames;  // names of samples 1, 2, ... (22 bytes at most); the
                                           // rest are "sample N"
    std::uint8_t songLength = 1;      // stored as given
    std::uint8_t restart = 127;
    std::vector<std::uint8_t> order;  // song positions from 0; the rest of the table is 0
    int patternCount = -1;            // patterns stored; -1: one more than the largest order entry below 128
    std::vector<CellInfo> cells;      // the cells that are not empty
    bool sampleData = false;          // append the sample data, so that a tracker can play the file
};

// Period of a note written as in a tracker, "C-2" or "C#2": the letter, '-' or '#', and the
// octave 0 to 4 of the five-octave scale that runs from 1712 (C-0) to 57 (B-4). "C-2" is 428.
std::uint16_t notePeriod(const std::string &note);

std::vector<std::uint8_t> buildModule(const ModDescription &description);

void writeFile(const std::string &path, const std::vector<std::uint8_t> &bytes);

#endif
