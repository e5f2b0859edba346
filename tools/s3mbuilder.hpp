// Builds Scream Tracker 3 modules (.s3m) from a short description, for the tests of the readers
// of other trackers' formats.
#ifndef VELMORA_S3MBUILDER_HPP
#define VELMORA_S3MBUILDER_HPP

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The note byte of a cell: the octave in the high nibble, the semitone (0 = C to 11 = B) in the
// low one; two values are not notes.
constexpr std::uint8_t S3M_NOTE_CUT = 254;  // "^^", stops the channel's note
constexpr std::uint8_t S3M_NO_NOTE = 255;   // "...", the cell plays no note

// The two markers of the order list; every other entry is a pattern number.
constexpr std::uint8_t S3M_ORDER_SKIP = 254;  // "+++", passed over
constexpr std::uint8_t S3M_ORDER_END = 255;   // "---", the song ends here

// The channel settings byte: 0 to 7 are the left channels L1 to L8, 8 to 15 the right ones R1
// to R8 (16 to 31 the AdLib channels); 128 added disables the channel; 255 is a channel that
// is not there.
constexpr std::uint8_t S3M_CHANNEL_UNUSED = 255;

struct S3mCell {
    int pattern = 0;
    int row = 0;                           // 0 to 63
    int channel = 1;                       // counting from 1, at most 32
    std::uint8_t note = S3M_NO_NOTE;       // s3mNote("C-4"), S3M_NOTE_CUT or S3M_NO_NOTE
    std::uint8_t instrument = 0;           // 0 = none; 1 to 99 in a valid file
    std::optional<std::uint8_t> volume = std::nullopt;    // 0 to 64; none = the volume column is empty
    char effect = 0;                       // command letter 'A' to 'Z'; 0 = none
    std::uint8_t parameter = 0;            // the command's info byte
};

struct S3mSample {
    std::string name;                  // 27 characters at most
    std::uint8_t volume = 64;          // default volume, 0 to 64
    std::uint16_t c2spd = 8363;        // playback rate of C-4: 8363 is the normal pitch, twice
                                       // that an octave higher
    std::uint32_t length = 0;          // in bytes (8-bit samples); 0 = an empty slot
    std::uint32_t loopStart = 0;       // in bytes
    std::uint32_t loopEnd = 0;         // in bytes, the first byte after the loop
    bool looped = false;
    bool present = true;               // false: the slot is of type 0, no sample at all, and
                                       // length, loop and data are not written
};

struct S3mDescription {
    std::string title = "velmora test";  // 27 characters at most
    // One byte per channel, channel 1 first; the channels past the list are S3M_CHANNEL_UNUSED.
    std::vector<std::uint8_t> channelSettings = {0, 8, 1, 9};
    // Patterns and markers as stored; ST3 keeps an even count, so an odd list is written with
    // one S3M_ORDER_END after it.
    std::vector<std::uint8_t> order = {0, S3M_ORDER_END};
    int patternCount = 1;               // patterns stored, each 64 rows
    std::vector<S3mCell> cells;         // the cells that are not empty
    std::vector<S3mSample> samples;     // instruments 1, 2, ...
    std::uint8_t speed = 6;             // ticks per row
    std::uint8_t tempo = 125;           // beats per minute
};

// The note byte of a note written as in Scream Tracker, "C-4" or "C#4": the letter, '-' or '#',
// and the octave 0 to 7. "C-4" is 0x40, "A#2" is 0x2A.
std::uint8_t s3mNote(const std::string &note);

// A whole S3M file: the header, the order list, the parapointers, the instruments, the packed
// patterns and after them the sample data, 8-bit and unsigned, a square wave of 32 bytes a
// cycle; every part starts on a 16-byte paragraph as the parapointers require. The file is
// stamped as written by Scream Tracker 3.20. Throws std::invalid_argument for a description the
// format cannot hold (a cell outside its pattern, a name too long, more than 255 patterns,
// instruments or orders). The bytes of the fields are written as given, a volume over 64 or a
// semitone over 11 too, so that a test can write what a damaged file holds.
std::vector<std::uint8_t> buildS3m(const S3mDescription &description);

#endif
