// The Standard MIDI File reader: the notes of a file of format 0 or 1, read from its bytes in
// memory, and the song model velmora converts, filled from them.
//
// The file is a series of chunks, each 4 bytes of type, a 32-bit big-endian length and that many
// bytes. It starts with MThd (format, track count and division, 16 bits each; a longer header's
// rest skipped), then MTrk chunks of events, each a variable-length delta time (7 bits a byte, at
// most 4 bytes) and the event: a channel event (status 0x80 to 0xEF, or a data byte that reuses
// the track's last channel status), a system-exclusive event (0xF0 or 0xF7, a variable-length
// length and that many bytes) or a meta event (0xFF, type, variable-length length, data).
// Chunks of other types are skipped by their length.
//
// velmora's channels 1 to N are the (track, MIDI channel) pairs that hold at least one note, in
// the order of the file's tracks and, within a track, of the MIDI channel. A row is a sixteenth
// note, a quarter of the file's ticks per quarter note; each event falls on its nearest row.
#ifndef VELMORA_LIB_MIDI_MIDIFILE_HPP
#define VELMORA_LIB_MIDI_MIDIFILE_HPP

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/base/failure.hpp"
#include "lib/mod/song.hpp"

namespace midi {

// The longest song velmora's model holds: 256 patterns of 64 rows.
constexpr int ROWS_PER_PATTERN = 64;
constexpr std::uint32_t MAX_SONG_ROWS = static_cast<std::uint32_t>(MAX_SONG_PATTERNS) * ROWS_PER_PATTERN;

// The tempo a file plays at until its first tempo event: 120 quarter notes a minute.
constexpr std::uint32_t DEFAULT_MICROSECONDS_PER_QUARTER = 500000;

// MIDI key to note code: key 60, middle C, is code 25; keys 36 to 95 are velmora's five octaves.
constexpr int KEY_OF_CODE_ZERO = 35;

// One sounding of a key on a channel, from its note-on to its note-off, in rows of the song:
// startRow up to but not including endRow, at least one row.
struct MidiNote {
    std::uint32_t startRow;
    std::uint32_t endRow;
    std::uint8_t key;  // 0 to 127 as stored
};

// A (track, MIDI channel) pair that holds notes: one channel of velmora.
struct MidiChannel {
    int track = 0;            // the MTrk chunk, counting from 0
    int midiChannel = 1;      // 1 to 16 (the status byte's low nibble plus one)
    bool drums = false;       // MIDI channel 10, General MIDI's percussion channel
    std::string trackName;    // the track's first track-name event (meta 3), as stored; may be empty
    // The program (0 to 127 as stored) in force on the MIDI channel at the pair's first note:
    // the last program change on that MIDI channel, of any track, before the note, events of
    // one tick taken in the order of the tracks; 0 (Acoustic Grand Piano, General MIDI's
    // program after a reset) where none came before.
    int program = 0;
    std::vector<MidiNote> notes;  // in the order of their note-ons
};

// A tempo event: from tick on, a quarter note lasts microsecondsPerQuarter.
struct TempoChange {
    std::uint64_t tick;
    std::uint32_t microsecondsPerQuarter;
};

struct MidiSong {
    int format = 0;                  // 0 or 1
    int division = 0;                // ticks per quarter note, 1 to 32767
    std::uint32_t rows = 0;          // rows of the song: up to the row where its last note ends
    std::string title;               // the first track's first track name, the song's, as stored
    std::vector<MidiChannel> channels;  // 1 to MAX_SONG_CHANNELS of them
    // Every tempo event of every track, by tick (events of one tick in the order of the tracks
    // and of the track), before the first of them DEFAULT_MICROSECONDS_PER_QUARTER.
    std::vector<TempoChange> tempos;
};

// Whether the bytes start like a Standard MIDI File ("MThd"), for a program that chooses its
// reader by the first bytes of the file.
bool looksLikeMidi(const std::uint8_t *data, std::size_t size);

// The message of a file that starts with MThd but is damaged or cut short.
extern const char *const DAMAGED_MIDI_FILE;

// Reads a whole file from its bytes. Fails, leaving song of no use, on a file that does not
// start with MThd, one that is damaged or cut short (DAMAGED_MIDI_FILE: among others a chunk or
// event that runs past its end, a variable-length number of more than 4 bytes, fewer MTrk chunks
// than the header counts, a data byte with bit 7 set, running status before any channel event),
// one of format 2 or of a format that does not exist, one timed in SMPTE frames, one with no
// note, more than MAX_SONG_CHANNELS (track, MIDI channel) pairs with notes, or a song longer
// than MAX_SONG_ROWS rows. A note-on of velocity 0 is a note-off; a note-off ends the earliest
// still-sounding note of its key on its channel of the track; a note never released ends at the
// end of its track. The MTrk chunks after those the header counts are not read.
Failure readMidiFile(const std::uint8_t *data, std::size_t size, MidiSong &song);

// The row of a tick: the nearest, a tick halfway between two rows taking the later one. With
// division d a row is d / 4 ticks, so the row is floor(4 tick / d + 1/2) = floor((8 tick + d) / 2d).
std::uint32_t rowOfTick(std::uint64_t tick, int division);

// Note code of a MIDI key: key - 35, keys below 36 taken to 1 and keys above 95 to 60.
NoteCode codeOfKey(int key);

// Where a note lies against velmora's five octaves (MIDI keys 36 to 95).
enum class KeyRange : std::int8_t { TOO_LOW = -1, INSIDE = 0, TOO_HIGH = 1 };
KeyRange rangeOfKey(int key);

// One channel as the converter reads it, a note code per row of the song. On each row the
// highest key sounding is the melody (of two soundings of one key, the one started later): the
// row on which a sounding becomes the highest (it starts, or a higher one has ended while it
// was held) has its code, the following rows while it stays the highest NOTE_HOLD, and a row
// on which nothing sounds NOTE_REST.
struct ChannelRows {
    std::vector<NoteCode> codes;   // song.rows of them
    std::vector<KeyRange> ranges;  // per row: of the note that starts on it, INSIDE elsewhere
};

// The rows of channel (1 to song.channels.size(), which the caller guarantees).
ChannelRows channelRows(const MidiSong &song, int channel);

// Fills out with the song cut into patterns of 64 rows (the last one shorter where the rows do
// not fill it), positions 0, 1, 2, ..., holding channel1 and channel2 (another channel, or -1
// for none) only, or every channel when channel1 is 0; the caller has checked both against
// song.channels.size(). The title is song.title; there are no instrument names. With sources,
// the rows' sources too (their reach; no instrument), the format, and each held channel's track
// name and program name (or "drums").
// Fails only on memory that runs out ("Out of memory."); out is then of no use.
Failure fillSong(const MidiSong &song, std::int8_t channel1, std::int8_t channel2, bool sources, Song &out);

// General MIDI's name of a program number 0 to 127 as stored ("Acoustic Grand Piano" for 0).
const char *generalMidiProgramName(int program);

}  // namespace midi

#endif
