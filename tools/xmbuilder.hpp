// Builds FastTracker II extended modules (XM 1.04) from a short description, for the tests and
// the examples.
//
// Notes in the description are numbered as the XM file stores them: 0 is no note, 1 is C-0,
// 12 is B-0, 13 is C-1, 49 is C-4 (the C of FastTracker II's middle octave) and 96 is B-7, the
// highest; 97 is the key-off. xmNote("C-4") gives 49. The instrument's key map is indexed the
// same way, from 0: keyMap[n - 1] is the sample note n plays.
#ifndef VELMORA_XMBUILDER_HPP
#define VELMORA_XMBUILDER_HPP

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr std::uint8_t XM_KEY_OFF = 97;

struct XmSample {
    std::string name;                // 22 bytes at most
    std::uint32_t length = 0;        // in sample points (a 16-bit point is two bytes in the file)
    std::uint32_t loopStart = 0;     // in sample points
    std::uint32_t loopLength = 0;    // in sample points; 0 = no loop
    bool pingPong = false;           // the loop runs forward and back instead of forward only
    std::uint8_t volume = 64;        // 0 to 64
    std::int8_t finetune = 0;        // in 128ths of a semitone, -128 to 127
    std::uint8_t panning = 128;      // 0 (left) to 255 (right)
    std::int8_t relativeNote = 0;    // semitones added to every note it plays: 12 sounds an
                                     // octave higher
    bool sixteenBit = false;
};

struct XmInstrument {
    std::string name;                   // 22 bytes at most
    std::vector<XmSample> samples;      // 0 to 16; an instrument without samples is silent
    std::array<std::uint8_t, 96> keyMap{};  // keyMap[n - 1]: the sample, from 0, that note n
                                            // plays; written as given, even past the samples
    std::uint16_t fadeout = 0;          // volume lost per tick after a key-off, 0 to 4095; stored
                                        // only, as the instruments have no volume envelope, and
                                        // without one a key-off cuts the note at once
};

struct XmCell {
    int pattern = 0;
    int row = 0;                  // from 0
    int channel = 1;              // counting from 1
    std::uint8_t note = 0;        // 0 = no note, 1 (C-0) to 96 (B-7), XM_KEY_OFF
    std::uint8_t instrument = 0;  // 0 = none, 1 to 128
    std::uint8_t volume = 0;      // the volume column: 0 = empty, 0x10 to 0x50 = volume 0 to 64,
                                  // 0x60 to 0xFF the column's effects
    std::uint8_t effect = 0;      // 0 to 35, the effect letters 0-9 and A-Z
    std::uint8_t parameter = 0;
};

struct XmPattern {
    int rows = 64;        // 1 to 256
    bool packed = true;   // the cells compressed as FastTracker II saves them (a flag byte
                          // saying which fields follow); otherwise five bytes for every cell
};

struct XmDescription {
    std::string title = "velmora test";  // 20 bytes at most
    std::string tracker = "velmora";     // the name of the tracker that wrote the file, 20 bytes
                                         // at most
    int channels = 4;                    // 2 to 32
    std::vector<std::uint8_t> order = {0};  // the song, one pattern number a position: its
                                            // length is the song length, 1 to 256; written as
                                            // given, even naming a pattern not stored
    std::uint8_t restart = 0;            // the position the song goes on from after its end
    bool linearFrequencies = true;       // false: Amiga periods
    std::uint8_t speed = 6;              // ticks a row, 1 to 31
    std::uint8_t bpm = 125;              // 32 to 255
    std::vector<XmPattern> patterns = {XmPattern{}};  // patterns 0, 1, ...; 1 to 256 of them
    std::vector<XmCell> cells;           // the cells that are not empty, at most one a place
    std::vector<XmInstrument> instruments;  // instruments 1, 2, ...; at most 128
};

// The note written as in FastTracker II, "C-4" or "C#4": the letter, '-' or '#', and the
// octave 0 to 7. "C-0" is 1, "C-4" is 49, "B-7" is 96.
std::uint8_t xmNote(const std::string &note);

// Sets the key map's entries for notes first to last (XM note numbers, both included) to the
// sample, from 0.
void mapKeys(XmInstrument &instrument, std::uint8_t first, std::uint8_t last, std::uint8_t sample);

// The value of a sample's point i: a square wave of 32 points a cycle, its first 16 points
// high, its last 16 low: +64 and -64 for an 8-bit sample, +16384 and -16384 for a 16-bit one.
// Every sample plays it, so that a tracker sounds a plain, steady tone.
std::int16_t squareWavePoint(const XmSample &sample, std::uint32_t i);

// The file: the header, the patterns, then every instrument with its sample headers and its
// sample data, each sample's points stored as the differences from the point before, as XM
// keeps them. Throws std::invalid_argument for a description outside the ranges above.
std::vector<std::uint8_t> buildXm(const XmDescription &description);

#endif
