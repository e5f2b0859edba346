// The .mod reader: the file's own record of the song, and the song model it fills from it.
#ifndef VELMORA_LIB_MOD_MODFILE_HPP
#define VELMORA_LIB_MOD_MODFILE_HPP

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "lib/base/failure.hpp"
#include "lib/mod/song.hpp"

constexpr int MAX_PATTERNS = 128;  // order entries, and pattern numbers 0 to 127
constexpr int MAX_SAMPLES = 31;
constexpr int ROWS_PER_PATTERN = 64;

// What the reader learns of a module before its patterns. Value-initialise it (Mod{}) before
// the first stage.
struct Mod {
    std::int8_t channels;        // cells per pattern row, 2 to 32
    std::int8_t samples;         // sample headers in the file: 31, or 15 for the old untagged layout
    std::int8_t storedChannels;  // cells per row of a pattern as stored: channels, or 4 where the
                                 // file keeps each pattern as two of 4 channels in a row (FLT8)
    std::uint8_t headerAfterTag; // bytes between the tag and the first pattern
    std::uint8_t volumes[32];    // per sample number; 0 = silent (slot 0 always, and unused slots)
    std::uint8_t patternCount;   // patterns of the song, 1 to 128 (pairs of stored ones for FLT8)
    std::uint8_t order[MAX_PATTERNS];  // pattern number for each song position
    std::uint8_t songLength;     // song positions played, at most 128
};

// The title and the sample names are kept as stored, 20 and 22 bytes.
constexpr int TITLE_SIZE = 20;
constexpr int SAMPLE_NAME_SIZE = 22;

// The module file, read through a buffer of its own: passing over a cell of a channel that is
// not converted moves a position in memory, and the system is asked to seek only when a skip
// leaves the buffer. Every seek that reaches the system is checked, so a module given as a
// pipe is refused instead of being read at the wrong place. Closed when it goes.
struct ModStream {
    ModStream() = default;
    ModStream(const ModStream &) = delete;
    ModStream &operator=(const ModStream &) = delete;
    ~ModStream() {
        if (file != nullptr) std::fclose(file);
    }

    std::FILE *file = nullptr;
    std::size_t position = 0;  // next unread byte in buffer
    std::size_t end = 0;       // bytes of buffer that hold file data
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
    std::int8_t storedChannels;   // 0: a stored pattern holds every channel
    std::uint8_t headerAfterTag;  // bytes between the tag and the first pattern
};

// Whether the four bytes at offset 1080 (not terminated) match the tag row.
bool isMagic(const char *tag, const ModTag &row);

// Channel count of the tag, or 0 when no row of the table matches (a 15-sample module).
std::int8_t tagChannels(const char *tag);

// Whether the file has a tag of the table at offset 1080; false too when it is shorter. Leaves
// the stream anywhere: the reader's first stage seeks.
bool hasModTag(ModStream &input);

// The reader prints nothing and ends nothing: each stage returns the failure of a short read
// ("Unexpected end of file! File may not be a mod file."), a failed seek or a file it cannot make
// sense of, after which the stream and mod are of no further use. Its stages, in the order of the
// file:
//
// Reads the tag: sets channels, samples, storedChannels and headerAfterTag. mod must be
// value-initialised.
Failure readModTag(ModStream &input, Mod &mod);
// Reads the sample headers into volumes and, when names is given, the title and the sample
// names into its title and instrumentNames (32 of them, by sample number).
Failure readSampleHeaders(ModStream &input, Mod &mod, Song *names);
// Reads the song length and the order table, sets patternCount and leaves the stream at the
// first pattern. Fails on an order entry of the song that names no possible pattern. In a file
// of pattern pairs the entries name stored patterns and become song patterns here.
Failure readOrderTable(ModStream &input, Mod &mod);

// The three stages in turn: everything of mod, and the stream at the first pattern.
Failure readModInfo(ModStream &input, Mod &mod, Song *names = nullptr);

// Period to note code: the nearest semitone of the five-octave scale, a period on a midpoint
// taking the higher pitch. The caller guarantees period >= 1.
NoteCode quantisePeriod(std::uint16_t period);

// Fills song with every pattern of the module, 64 rows each, holding channel1 (1 to channels)
// and channel2 (another channel, or -1 for none) only, and with the song's positions. The
// caller has checked both channels against mod.channels. Fails on a short read of a chosen cell,
// a failed seek or memory that runs out ("Out of memory."); song is then of no use.
Failure readModPatterns(ModStream &input, const Mod &mod, std::int8_t channel1, std::int8_t channel2, Song &song);

// A pattern cell as stored, 4 bytes: sample number high nibble | period bits 11-8, period bits
// 7-0, sample number low nibble | effect, effect parameter.
constexpr int CELL_SIZE = 4;

inline std::uint16_t cellPeriod(const std::uint8_t *cell) {
    return static_cast<std::uint16_t>((cell[0] & 0x0F) << 8 | cell[1]);
}
inline std::uint8_t cellSample(const std::uint8_t *cell) {
    return static_cast<std::uint8_t>((cell[0] & 0xF0) | cell[2] >> 4);
}

// Every cell of every channel of the song's patterns, in song-pattern order: cell (pattern,
// row, channel) is entry (pattern * ROWS_PER_PATTERN + row) * channels + channel - 1.
struct ModCells {
    std::vector<std::uint8_t> stored;  // CELL_SIZE bytes per cell, as in the file
    std::vector<NoteCode> codes;       // the note code velmora makes of each cell
};

// Reads every cell of the song's patterns; fails on a short read, as readModPatterns does for a
// chosen cell.
Failure readModCells(ModStream &input, const Mod &mod, ModCells &cells);

// The boundaries of velmora's five octaves, in periods: notes whose nearest semitone lies
// outside them. The period table carried one semitone past each end gives 1814 below the
// lowest c (1712) and 54 above the highest b (57); the boundaries are the integer parts of
// the means, a period on one taking the higher pitch, as the quantiser does.
constexpr std::uint16_t TOO_LOW_ABOVE = 1763;  // (1712 + 1814) / 2
constexpr std::uint16_t TOO_HIGH_FROM = 55;    // (57 + 54) / 2, rounded down

// The song with every channel held and each row's source, from every cell: the sample number
// and whether the period lies outside the five octaves. Fails only when memory runs out.
Failure songOfCells(const Mod &mod, const ModCells &cells, Song &song);

#endif
