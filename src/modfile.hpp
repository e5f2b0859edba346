// The song record and the reader that fills it from a module file.
#ifndef VELMORA_MODFILE_HPP
#define VELMORA_MODFILE_HPP

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "types.hpp"

constexpr int MAX_PATTERNS = 128;  // order entries, and pattern numbers 0 to 127
constexpr int MAX_SAMPLES = 31;

// What the converter needs of a module. Zero-filled at program start.
struct Mod {
    std::int8_t channels;        // cells per pattern row, 2 to 32
    std::int8_t samples;         // sample headers in the file: 31, or 15 for the old untagged layout
    std::uint8_t volumes[32];    // per sample number; 0 = silent (slot 0 always, and unused slots)
    std::uint8_t patternCount;   // patterns stored in the file, 1 to 128
    std::uint8_t order[MAX_PATTERNS];  // pattern number for each song position
    std::uint8_t songLength;     // song positions played, at most 128
    PatternBuffer *patterns[MAX_PATTERNS];  // owned; null until read
};

extern Mod currentMod;

// The module file, read through a buffer of its own: passing over a cell of a channel that is
// not converted moves a position in memory, and the system is asked to seek only when a skip
// leaves the buffer. Every seek that reaches the system is checked, so a module given as a
// pipe is refused instead of being read at the wrong place.
struct ModStream {
    std::FILE *file;
    std::size_t position;  // next unread byte in buffer
    std::size_t end;       // bytes of buffer that hold file data
    unsigned char buffer[32768];
};

// Opens path for reading; false if it cannot be opened or is a directory.
bool openModStream(ModStream &stream, const char *path);
void closeModStream(ModStream &stream);

// One row of the tag table. A '#' in form stands for a digit from firstDigit to lastDigit,
// whose value is added to channels.
struct ModTag {
    const char *form;
    char firstDigit;
    char lastDigit;
    std::int8_t channels;
};

// Whether the four bytes at offset 1080 (not terminated) match the tag row.
bool isMagic(const char *tag, const ModTag &row);

// Channel count of the tag, or 0 when no row of the table matches (a 15-sample module).
std::int8_t tagChannels(const char *tag);

// Fills everything of mod but patterns from the head of the file and leaves the stream at the
// first pattern. mod must be zero-filled. Prints the progress lines of the header stages. Ends
// the run through error() on a short read, a failed seek or an order entry of the song that
// names no possible pattern.
void readModInfo(ModStream &input, Mod &mod);

// Period to note code: the nearest semitone of the five-octave scale, a period on a midpoint
// taking the higher pitch. The caller guarantees period >= 1.
NoteCode quantisePeriod(std::uint16_t period);

// Reads every stored pattern into its own buffer, keeping channel1 (1 to channels) and channel2
// (another channel, or -1 for none). The caller has checked both against mod.channels. Ends the
// run through error() on a short read of a chosen cell, a failed seek or a failed allocation.
void readModPatterns(ModStream &input, Mod &mod, std::int8_t channel1, std::int8_t channel2);

// Frees patterns[0 .. patternCount - 1], skipping those not read yet.
void freePatterns(Mod &mod);

#endif
