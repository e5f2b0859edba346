// Builds Impulse Tracker modules (.it) from a short description, for the tests of the readers of
// other trackers' formats.
#ifndef VELMORA_ITBUILDER_HPP
#define VELMORA_ITBUILDER_HPP

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The note byte of a cell: 0 to 119 are the notes C-0 to B-9, itNote("C-5") = 60 the middle C;
// the values above are not notes.
constexpr std::uint8_t IT_NOTE_OFF = 255;   // "===", releases the note (its envelopes go on)
constexpr std::uint8_t IT_NOTE_CUT = 254;   // "^^^", stops the note at once
constexpr std::uint8_t IT_NOTE_FADE = 246;  // "~~~", fades the note out; IT takes every value from
                                            // 120 to 253 so

// The two markers of the order list; every other entry is a pattern number, 0 to 199.
constexpr std::uint8_t IT_ORDER_SKIP = 254;  // "+++", passed over
constexpr std::uint8_t IT_ORDER_END = 255;   // "---", the song ends here

struct ItCell {
    int pattern = 0;
    int row = 0;                          // 0 to the pattern's rows - 1
    int channel = 1;                      // counting from 1, at most 64
    std::optional<std::uint8_t> note = std::nullopt;     // itNote("C-5"), IT_NOTE_OFF, IT_NOTE_CUT, IT_NOTE_FADE
    std::uint8_t instrument = 0;          // 0 = none; the instrument, or the sample in sample mode
    std::optional<std::uint8_t> volume = std::nullopt;   // the volume column: 0 to 64 a volume, 65 to 212 its
                                          // other commands
    char effect = 0;                      // command letter 'A' to 'Z'; 0 = none
    std::uint8_t parameter = 0;           // the command's parameter
};

struct ItSample {
    std::string name;               // 25 characters at most
    std::uint8_t volume = 64;       // default volume, 0 to 64
    std::uint32_t c5speed = 8363;   // playback rate of C-5 in Hz: 8363 is the normal pitch
    std::uint32_t length = 0;       // in samples (8-bit); 0 = no sample data
    std::uint32_t loopStart = 0;    // in samples
    std::uint32_t loopEnd = 0;      // in samples, the first after the loop
    bool looped = false;
};

// What one key of an instrument plays: the note sounded and the sample, counting from 1
// (0 = no sample, the key is silent).
struct ItKey {
    std::uint8_t note = 0;    // 0 to 119
    std::uint8_t sample = 0;
};

// An instrument's map of every key to itself on one sample (0: on none, as Impulse Tracker
// makes a new instrument).
std::array<ItKey, 120> itKeyMap(std::uint8_t sample);

struct ItInstrument {
    std::string name;  // 25 characters at most
    std::array<ItKey, 120> keys = itKeyMap(0);  // keys C-0 to B-9
};

struct ItPattern {
    int rows = 64;  // 32 to 200
};

struct ItDescription {
    std::string title = "velmora test";  // 25 characters at most
    int channels = 4;                    // channels enabled, 1 to 64; the rest are disabled
    std::vector<std::uint8_t> order = {0, IT_ORDER_END};  // patterns and markers, stored as given
    std::vector<ItPattern> patterns = {ItPattern{}};
    std::vector<ItCell> cells;                // the cells that are not empty
    bool instrumentMode = true;               // false: the cells' instruments are samples, and
                                              // instruments are not written
    std::vector<ItInstrument> instruments;    // instruments 1, 2, ...
    std::vector<ItSample> samples;            // samples 1, 2, ...
    std::uint8_t speed = 6;                   // ticks per row
    std::uint8_t tempo = 125;                 // beats per minute
};

// The note byte of a note written as in Impulse Tracker, "C-5" or "C#5": the letter, '-' or '#',
// and the octave 0 to 9. "C-5" is 60.
std::uint8_t itNote(const std::string &note);

// A whole IT file, compatible with Impulse Tracker 2.14 and stamped as made by it: the header,
// the order list, the offsets of the instruments, samples and patterns, the instruments (in the
// format of 2.00 on, their envelopes off), the sample headers, the packed patterns and after them
// the sample data, 8-bit, signed and uncompressed, a square wave of 32 samples a cycle. Throws
// std::invalid_argument for a description the format cannot hold (a cell outside its pattern or
// its channels, a pattern of fewer than 32 or more than 200 rows, a name too long, more than 255
// orders, instruments, samples or patterns). The bytes of the cells and samples are written as
// given, a volume over 64 too, so that a test can write what a damaged file holds.
std::vector<std::uint8_t> buildIt(const ItDescription &description);

#endif
