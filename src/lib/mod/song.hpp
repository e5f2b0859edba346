// The song as the converter reads it, whatever file it came from: the patterns in the order the
// song plays them, and in each pattern a note code per row of every channel held.
#ifndef VELMORA_LIB_MOD_SONG_HPP
#define VELMORA_LIB_MOD_SONG_HPP

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One row of a channel, or one time unit of a slot stream.
//   1 to 60  a pitch: (n - 1) % 12 is the letter, (n - 1) / 12 the octave index 0 to 4
//            (1 is the c of the lowest octave, 60 the b of the highest)
//   0        silence
//   -1       the event before goes on
using NoteCode = std::int8_t;

constexpr NoteCode NOTE_REST = 0;
constexpr NoteCode NOTE_HOLD = -1;
constexpr NoteCode NOTE_HIGHEST = 60;

constexpr int MAX_SONG_POSITIONS = 256;
constexpr int MAX_SONG_PATTERNS = 256;
constexpr int MAX_PATTERN_ROWS = 256;
constexpr int MAX_SONG_CHANNELS = 64;

// What the survey shows of a row beside its note code: what plays it, and whether velmora had
// to move its pitch into the five octaves.
struct RowSource {
    std::uint8_t instrument = 0;  // the instrument the row names (a .mod's sample number); 0 none
    std::int8_t reach = 0;        // a note below velmora's octaves -1, above them +1, else 0
};

// The rows of one pattern, of every channel the song holds, channel after channel.
struct Pattern {
    int rows = 0;                 // 1 to MAX_PATTERN_ROWS, the same in every channel
    std::vector<NoteCode> notes;  // row r of held channel h (0 for the first) at h * rows + r
    std::vector<RowSource> sources;  // laid out as notes, when the reader was asked for them

    NoteCode *channel(std::size_t held) { return notes.data() + held * static_cast<std::size_t>(rows); }
    const NoteCode *channel(std::size_t held) const {
        return notes.data() + held * static_cast<std::size_t>(rows);
    }
};

struct Song {
    int channels = 0;                       // channels of the song, 1 to MAX_SONG_CHANNELS
    std::vector<int> heldChannels;          // the channels the patterns hold, counting from 1
    std::vector<std::uint8_t> positions;    // the pattern of each song position, at most 256
    std::vector<Pattern> patterns;          // at most MAX_SONG_PATTERNS
    // What the song says in words, which the converter has no use for, as stored: padded with
    // zero bytes, not always terminated, and in any character set the tracker liked.
    std::string title;
    std::vector<std::string> instrumentNames;  // by instrument number; 0 and unused ones all zero bytes
    // The format as libxmp names it ("Fast Tracker II"); empty for a file of velmora's own .mod
    // reader, whose instruments are samples.
    std::string format;
    // What each channel is, where the file says it rather than its instruments: a MIDI file's
    // track name, as stored, and General MIDI's name of its program or "drums"; by channel,
    // the first at 0. Empty for a module.
    std::vector<std::string> channelNames;
    std::vector<std::string> channelInstruments;
};

#endif
