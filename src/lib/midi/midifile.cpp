/*
 * Parses the bytes of a Standard MIDI File into notes measured in rows, a sixteenth note each, and
 * reduces a channel's notes to one code per row. readMidiFile hands a bounded cursor to
 * readChunks, which checks the header and passes the track chunks to readTrack one by one; a
 * Reading carries what they gather. Programs are resolved and tempos sorted only after the last
 * track, because events of one track can affect another. fillSong then works from the finished
 * MidiSong: it has channelRows pick the melody of each held channel and cuts the result into
 * patterns.
 */
#include "lib/midi/midifile.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <utility>

namespace midi {

const char *const DAMAGED_MIDI_FILE = "The MIDI file cannot be read: it is damaged or cut short.";

namespace {

constexpr std::uint8_t META = 0xFF;
constexpr std::uint8_t SYSEX = 0xF0;
constexpr std::uint8_t SYSEX_CONTINUED = 0xF7;
constexpr std::uint8_t META_TRACK_NAME = 0x03;
constexpr std::uint8_t META_END_OF_TRACK = 0x2F;
constexpr std::uint8_t META_TEMPO = 0x51;

// These four are the upper half of a status byte, the lower half being the channel: 0x93 is
// NOTE_ON on channel 3, counted from 0. The constants above are whole bytes.
constexpr std::uint8_t NOTE_OFF = 0x8;
constexpr std::uint8_t NOTE_ON = 0x9;
constexpr std::uint8_t PROGRAM_CHANGE = 0xC;
constexpr std::uint8_t CHANNEL_PRESSURE = 0xD;

constexpr int MIDI_CHANNELS = 16;
constexpr int KEYS = 128;
constexpr int PERCUSSION_CHANNEL = 9;  // MIDI channel 10, as the status byte's low nibble

constexpr std::uint32_t HEADER_SIZE = 6;  // format, track count, division
constexpr std::uint16_t SMPTE_DIVISION = 0x8000;

// A cursor over bytes that cannot run past their end: every read says whether it could.
class Cursor {
public:
    // The bytes are not copied, so they must outlive the cursor. Cursor(nullptr, 0) is an empty
    // one, used as a place for take() to fill.
    Cursor(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}

    bool atEnd() const { return position_ == size_; }
    // position_ never passes size_, so this subtraction cannot wrap around.
    std::size_t left() const { return size_ - position_; }

    bool byte(std::uint8_t &out) {
        if (position_ == size_) return false;
        out = data_[position_++];
        return true;
    }

    // A big-endian number of count bytes (at most 4).
    bool number(int count, std::uint32_t &out) {
        // The length is tested before anything is read, so a failed call leaves the cursor and out
        // as they were.
        if (left() < static_cast<std::size_t>(count)) return false;
        out = 0;
        for (int i = 0; i < count; ++i) out = out << 8 | data_[position_++];
        return true;
    }

    // A variable-length quantity: 7 bits a byte, most significant first, bit 7 set on every byte
    // but the last, at most 4 bytes.
    bool quantity(std::uint32_t &out) {
        // The bytes 0x81 0x48 give 1, then 1 * 128 + 72 = 200. A fourth byte with bit 7 still set
        // makes the read fail, so a result is at most 0x0FFFFFFF.
        out = 0;
        for (int i = 0; i < 4; ++i) {
            std::uint8_t b;
            if (!byte(b)) return false;
            out = out << 7 | (b & 0x7Fu);
            if ((b & 0x80) == 0) return true;
        }
        return false;
    }

    // The next count bytes, or false where fewer are left.
    bool take(std::uint64_t count, Cursor &part) {
        // The count is compared with what is left, not added to the position, so a huge length
        // from the file cannot overflow. The part is a view of the same bytes, and this cursor
        // moves past them however much of the part is read later.
        if (count > left()) return false;
        const auto n = static_cast<std::size_t>(count);
        part = Cursor(data_ + position_, n);
        position_ += n;
        return true;
    }

    // The next four bytes, a chunk's type.
    bool tag(char (&out)[4]) {
        if (left() < 4) return false;
        std::memcpy(out, data_ + position_, 4);
        position_ += 4;
        return true;
    }

    const std::uint8_t *here() const { return data_ + position_; }

private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

// Where an event stands in the merged order of the file: by tick, then by track, then by its
// place in its track.
struct EventPlace {
    // The index settles ties within a track, so no two events of a file compare equal. A program
    // change at tick 0 of track 1 comes before a note at tick 0 of track 2, but one in track 3
    // comes after it.
    std::uint64_t tick;
    int track;
    std::uint32_t index;

    bool operator<(const EventPlace &other) const {
        if (tick != other.tick) return tick < other.tick;
        if (track != other.track) return track < other.track;
        return index < other.index;
    }
};

struct ProgramChange {
    EventPlace place;
    std::uint8_t channel;  // 0 to 15
    std::uint8_t program;
};

// The soundings of each (MIDI channel, key) of a track not yet released, earliest first, as
// indices into the track's notes of that channel. Kept across tracks so that each track reuses
// the queues.
class OpenNotes {
public:
    OpenNotes() : queues_(MIDI_CHANNELS * KEYS), heads_(MIDI_CHANNELS * KEYS, 0) {}

    void push(int channel, int key, std::uint32_t note) {
        const std::size_t q = slot(channel, key);
        // Popping moves the head and removes nothing, so a queue that was used stays non-empty
        // until drain(). That is why each queue enters used_ just once, even when its key is
        // struck and released many times.
        if (queues_[q].empty()) used_.push_back(q);
        queues_[q].push_back(note);
    }

    // The earliest sounding of the key, removed; false where none sounds.
    bool pop(int channel, int key, std::uint32_t &note) {
        const std::size_t q = slot(channel, key);
        // The head has reached the end of the queue when all soundings of the key are released, or
        // when there were none.
        if (heads_[q] == queues_[q].size()) return false;
        note = queues_[q][heads_[q]++];
        return true;
    }

    // Calls f(channel, note) for every sounding not released, then forgets them all.
    template <typename F>
    void drain(F f) {
        // Visits only the queues in use, not all 2048. clear() keeps a vector's memory for the
        // next track, and the head must go back to 0 with it, or new notes would be skipped.
        for (std::size_t q : used_) {
            for (std::size_t i = heads_[q]; i < queues_[q].size(); ++i) f(static_cast<int>(q / KEYS), queues_[q][i]);
            queues_[q].clear();
            heads_[q] = 0;
        }
        used_.clear();
    }

private:
    static std::size_t slot(int channel, int key) { return static_cast<std::size_t>(channel * KEYS + key); }

    std::vector<std::vector<std::uint32_t>> queues_;
    std::vector<std::size_t> heads_;
    std::vector<std::size_t> used_;  // the queues pushed to since the last drain
};

// What the reading of every track gathers.
struct Reading {
    MidiSong &song;
    int division;
    OpenNotes open;
    std::vector<ProgramChange> programs;
    // Runs parallel to song.channels: readTrack adds to both together, and resolvePrograms uses
    // one index for both.
    std::vector<EventPlace> firstNotes;  // of each channel of song.channels
};

Failure damaged() { return Failure(DAMAGED_MIDI_FILE); }

Failure tooManyChannels() {
    return Failure("The MIDI file has more than " + std::to_string(MAX_SONG_CHANNELS) +
                   " channels with notes (a track and a MIDI channel each); velmora holds at most " +
                   std::to_string(MAX_SONG_CHANNELS) + ".");
}

Failure tooLong() {
    return Failure("The MIDI file's song is longer than velmora holds: " + std::to_string(MAX_SONG_PATTERNS) +
                   " patterns of " + std::to_string(ROWS_PER_PATTERN) + " sixteenth notes (" +
                   std::to_string(MAX_SONG_ROWS) + " rows).");
}

// Gives a note at least one row: one that starts on row 5 and whose release also rounds to row 5
// ends on row 6. The end row is the first row on which the note no longer sounds.
std::uint32_t endRowOf(const MidiNote &note, std::uint32_t releaseRow) {
    return std::max(releaseRow, note.startRow + 1);
}

// Reads the events of one MTrk chunk, the track-th of the file, and adds the pairs of the track
// that hold notes to song.channels.
Failure readTrack(Cursor events, int track, Reading &reading) {
    std::vector<MidiNote> notes[MIDI_CHANNELS];
    EventPlace firstNote[MIDI_CHANNELS];
    std::string name;
    bool named = false;
    std::uint64_t tick = 0;
    std::uint8_t runningStatus = 0;
    std::uint32_t index = 0;
    MidiSong &song = reading.song;

    while (!events.atEnd()) {
        std::uint32_t delta;
        std::uint8_t first;
        if (!events.quantity(delta) || !events.byte(first)) return damaged();
        tick += delta;
        // Meta and sysex events take an index too, so the index is the event's true place in the
        // track.
        const EventPlace place{tick, track, index++};

        if (first == META) {
            std::uint8_t type;
            std::uint32_t length;
            Cursor data(nullptr, 0);
            if (!events.byte(type) || !events.quantity(length) || !events.take(length, data)) return damaged();
            // A meta event cancels running status, as a sysex event does below: the next channel
            // event must bring its own status byte.
            runningStatus = 0;
            // Bytes after the end-of-track event are ignored. Its delta has been added to tick
            // already, so notes still held last until this event.
            if (type == META_END_OF_TRACK) break;
            // The first name in the track counts; later ones are passed over.
            if (type == META_TRACK_NAME && !named) {
                name.assign(reinterpret_cast<const char *>(data.here()), data.left());
                named = true;
            } else if (type == META_TEMPO && length >= 3) {
                // Microseconds per quarter note: the bytes 07 A1 20 give 500000, which is 120
                // beats a minute. Longer data has its further bytes skipped, and data shorter than
                // three bytes is ignored without failing the file.
                std::uint32_t microseconds;
                if (!data.number(3, microseconds)) return damaged();
                song.tempos.push_back({tick, microseconds});
            }
            continue;
        }
        if (first == SYSEX || first == SYSEX_CONTINUED) {
            std::uint32_t length;
            Cursor data(nullptr, 0);
            if (!events.quantity(length) || !events.take(length, data)) return damaged();
            runningStatus = 0;
            continue;
        }
        // The system common and real-time messages have no place in a file.
        if (first >= 0xF0) return damaged();

        std::uint8_t status;
        std::uint8_t data1;
        // Running status: a first byte without bit 7 is already the first data byte, and the last
        // channel status applies again. After 90 3C 40, the bytes 00 3E 40 are a delta of 0 and
        // another note on, key 3E with velocity 40.
        if ((first & 0x80) != 0) {
            status = first;
            runningStatus = first;
            if (!events.byte(data1)) return damaged();
        } else {
            if (runningStatus == 0) return damaged();
            status = runningStatus;
            data1 = first;
        }
        const int kind = status >> 4;
        const int channel = status & 0x0F;
        std::uint8_t data2 = 0;
        // Program change and channel pressure carry one data byte. Reading a second would swallow
        // the next event's delta and put the rest of the track out of step.
        if (kind != PROGRAM_CHANGE && kind != CHANNEL_PRESSURE && !events.byte(data2)) return damaged();
        // Data bytes are 7 bits wide. This check also keeps a key below KEYS, which the queue
        // index of OpenNotes depends on.
        if ((data1 & 0x80) != 0 || (data2 & 0x80) != 0) return damaged();

        // A note on with velocity 0 is a release, and falls through to the next branch.
        if (kind == NOTE_ON && data2 > 0) {
            const std::uint32_t row = rowOfTick(tick, reading.division);
            // rowOfTick caps its result just above the limit, so a tick however late is caught
            // here.
            if (row >= MAX_SONG_ROWS) return tooLong();
            if (notes[channel].empty()) firstNote[channel] = place;
            reading.open.push(channel, data1, static_cast<std::uint32_t>(notes[channel].size()));
            // The end is provisional, one row after the start, until a release or the end of the
            // track sets it. The queue holds this note's index, not a pointer, since the vector
            // may move its notes as it grows.
            notes[channel].push_back({row, row + 1, data1});
        } else if (kind == NOTE_ON || kind == NOTE_OFF) {
            std::uint32_t released;
            // When a key was struck twice before being released, the first release ends the
            // earlier note. A release with nothing sounding is ignored.
            if (reading.open.pop(channel, data1, released)) {
                MidiNote &note = notes[channel][released];
                note.endRow = endRowOf(note, rowOfTick(tick, reading.division));
            }
        } else if (kind == PROGRAM_CHANGE) {
            reading.programs.push_back({place, static_cast<std::uint8_t>(channel), data1});
        }
    }

    // The track's end, its end-of-track event or its last event, releases what is still held.
    const std::uint32_t endRow = rowOfTick(tick, reading.division);
    // This also empties the queues, which the next track shares; a leftover index would point into
    // the wrong track's notes.
    reading.open.drain([&](int channel, std::uint32_t released) {
        MidiNote &note = notes[channel][released];
        note.endRow = endRowOf(note, endRow);
    });

    if (track == 0) song.title = name;
    for (int channel = 0; channel < MIDI_CHANNELS; ++channel) {
        // One MIDI channel used in two tracks gives two song channels, and a channel without notes
        // gives none, though its program changes still count.
        if (notes[channel].empty()) continue;
        if (song.channels.size() == static_cast<std::size_t>(MAX_SONG_CHANNELS)) return tooManyChannels();
        MidiChannel pair;
        pair.track = track;
        pair.midiChannel = channel + 1;
        pair.drums = channel == PERCUSSION_CHANNEL;
        pair.trackName = name;
        pair.notes = std::move(notes[channel]);
        for (const MidiNote &note : pair.notes) {
            // The end row is exclusive, so a note may end exactly at MAX_SONG_ROWS. The latest end
            // over all channels becomes the length of the song.
            if (note.endRow > MAX_SONG_ROWS) return tooLong();
            song.rows = std::max(song.rows, note.endRow);
        }
        song.channels.push_back(std::move(pair));
        reading.firstNotes.push_back(firstNote[channel]);
    }
    return Failure();
}

// The program in force on each pair's MIDI channel at its first note.
void resolvePrograms(Reading &reading) {
    // Changes are matched by MIDI channel, whatever track they stand in, so this can run only once
    // every track is read. The latest change placed before the first note wins; without one the
    // program is 0. Changes after the first note have no effect, as a pair keeps a single program.
    for (std::size_t i = 0; i < reading.song.channels.size(); ++i) {
        MidiChannel &pair = reading.song.channels[i];
        const EventPlace &note = reading.firstNotes[i];
        const ProgramChange *latest = nullptr;
        for (const ProgramChange &change : reading.programs) {
            if (change.channel + 1 != pair.midiChannel || !(change.place < note)) continue;
            if (latest == nullptr || latest->place < change.place) latest = &change;
        }
        pair.program = latest == nullptr ? 0 : latest->program;
    }
}

Failure readChunks(Cursor file, MidiSong &song) {
    char type[4];
    std::uint32_t headerLength;
    Cursor header(nullptr, 0);
    // The type was already compared by readMidiFile; reading it here moves the cursor past it. A
    // header longer than six bytes is accepted and its extra bytes are skipped.
    if (!file.tag(type) || !file.number(4, headerLength) || headerLength < HEADER_SIZE || !file.take(headerLength, header)) {
        return damaged();
    }
    std::uint32_t format;
    std::uint32_t tracks;
    std::uint32_t division;
    if (!header.number(2, format) || !header.number(2, tracks) || !header.number(2, division)) return damaged();
    // With the top bit set, the division is not a count of ticks per quarter note, so it must be
    // refused before it is used as one.
    if ((division & SMPTE_DIVISION) != 0) {
        return Failure("The MIDI file counts its time in SMPTE frames per second; velmora reads only files "
                       "that count it in ticks per quarter note.");
    }
    if (format == 2) {
        return Failure("The MIDI file is of format 2, a series of independent songs; velmora reads formats 0 "
                       "and 1.");
    }
    if (format > 2) {
        return Failure("The MIDI file is of format " + std::to_string(format) +
                       ", which does not exist; velmora reads formats 0 and 1.");
    }
    // rowOfTick divides by the division, so it must not be 0.
    if (division == 0) return damaged();
    song.format = static_cast<int>(format);
    song.division = static_cast<int>(division);

    Reading reading{song, song.division, OpenNotes(), {}, {}};
    // Only MTrk chunks count towards the header's number of tracks; others are skipped by their
    // length. The loop still ends, as each round uses up at least eight bytes or fails. A file
    // with fewer tracks than its header says is damaged, and chunks after the last counted track
    // are not read.
    for (std::uint32_t track = 0; track < tracks;) {
        std::uint32_t length;
        Cursor chunk(nullptr, 0);
        if (!file.tag(type) || !file.number(4, length) || !file.take(length, chunk)) return damaged();
        if (std::memcmp(type, "MTrk", 4) != 0) continue;
        if (Failure failure = readTrack(chunk, static_cast<int>(track), reading)) return failure;
        ++track;
    }
    if (song.channels.empty()) return Failure("The MIDI file holds no notes.");
    resolvePrograms(reading);
    // The tempos were gathered track by track. A stable sort keeps those of the same tick in the
    // order they were read.
    std::stable_sort(song.tempos.begin(), song.tempos.end(),
                     [](const TempoChange &a, const TempoChange &b) { return a.tick < b.tick; });
    return Failure();
}

}  // namespace

bool looksLikeMidi(const std::uint8_t *data, std::size_t size) {
    return size >= 4 && std::memcmp(data, "MThd", 4) == 0;
}

std::uint32_t rowOfTick(std::uint64_t tick, int division) {
    const auto d = static_cast<std::uint64_t>(division);
    // Four rows make a quarter note, so this is 4 * tick / division, rounded to the nearest row
    // with halves going up. At division 480, tick 59 gives (472 + 480) / 960 = 0 and tick 60 gives
    // (480 + 480) / 960 = 1.
    const std::uint64_t row = (8 * tick + d) / (2 * d);
    // One past the limit stands for anything later: it fits in 32 bits and still fails the
    // callers' length checks.
    return row > MAX_SONG_ROWS ? MAX_SONG_ROWS + 1 : static_cast<std::uint32_t>(row);
}

NoteCode codeOfKey(int key) {
    // A key out of range takes the nearest code that is a pitch; the lower bound of 1 keeps a low
    // key from turning into a rest.
    return static_cast<NoteCode>(std::clamp(key - KEY_OF_CODE_ZERO, 1, static_cast<int>(NOTE_HIGHEST)));
}

KeyRange rangeOfKey(int key) {
    // Tests the same bounds as codeOfKey but on the unclamped key, so a caller can still tell that
    // a code was moved, and which way.
    if (key - KEY_OF_CODE_ZERO < 1) return KeyRange::TOO_LOW;
    if (key - KEY_OF_CODE_ZERO > NOTE_HIGHEST) return KeyRange::TOO_HIGH;
    return KeyRange::INSIDE;
}

Failure readMidiFile(const std::uint8_t *data, std::size_t size, MidiSong &song) {
    if (!looksLikeMidi(data, size)) return Failure("The file is not a MIDI file: it does not start with MThd.");
    // Cleared only after the signature matched, so a file that is no MIDI file leaves song
    // untouched. A later failure may leave it partly filled.
    song = MidiSong();
    try {
        return readChunks(Cursor(data, size), song);
    } catch (const std::bad_alloc &) {
        return Failure("Out of memory.");
    }
}

ChannelRows channelRows(const MidiSong &song, int channel) {
    // Channels are numbered from 1 here, so 0 is not a valid argument.
    const std::vector<MidiNote> &notes = song.channels[static_cast<std::size_t>(channel - 1)].notes;
    ChannelRows rows;
    // Rests are the starting value, so the loop below can pass over silent rows without writing.
    rows.codes.assign(song.rows, NOTE_REST);
    rows.ranges.assign(song.rows, KeyRange::INSIDE);

    // The notes by the row they end on; the notes start in the order they are stored.
    std::vector<std::uint32_t> byEnd(notes.size());
    // Sorts indices, not notes: the stored order is the order of the starts, and an index also
    // identifies a note in the set below.
    for (std::uint32_t i = 0; i < byEnd.size(); ++i) byEnd[i] = i;
    std::stable_sort(byEnd.begin(), byEnd.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return notes[a].endRow < notes[b].endRow; });

    // Sounding notes by key and then by the order they started in: the last is the melody.
    std::set<std::pair<std::uint8_t, std::uint32_t>> sounding;
    std::size_t nextStart = 0;
    std::size_t nextEnd = 0;
    bool melodyBefore = false;
    std::uint32_t melody = 0;
    for (std::uint32_t row = 0; row < song.rows; ++row) {
        while (nextStart < notes.size() && notes[nextStart].startRow <= row) {
            sounding.insert({notes[nextStart].key, static_cast<std::uint32_t>(nextStart)});
            ++nextStart;
        }
        // A note from row 4 to end row 8 sounds on rows 4 to 7. Since an end is always later than
        // its start, a note is in the set before it is erased.
        while (nextEnd < byEnd.size() && notes[byEnd[nextEnd]].endRow <= row) {
            sounding.erase({notes[byEnd[nextEnd]].key, byEnd[nextEnd]});
            ++nextEnd;
        }
        if (sounding.empty()) {
            melodyBefore = false;
            continue;
        }
        // The highest key wins, and among equal keys the one that started last.
        const auto top = *sounding.rbegin();
        // Compares notes, not keys, so a key struck again begins a new event. With key 60 on rows
        // 0 to 7 and key 64 on rows 2 and 3, pitches are written on rows 0, 2 and 4 and holds on
        // the others: the lower note is struck again when it comes back to the top.
        if (melodyBefore && top.second == melody) {
            rows.codes[row] = NOTE_HOLD;
        } else {
            rows.codes[row] = codeOfKey(top.first);
            // Only the row where a pitch is written gets its range; held and silent rows stay
            // INSIDE.
            rows.ranges[row] = rangeOfKey(top.first);
        }
        melodyBefore = true;
        melody = top.second;
    }
    return rows;
}

Failure fillSong(const MidiSong &song, std::int8_t channel1, std::int8_t channel2, bool sources, Song &out) {
    try {
        out = Song();
        out.channels = static_cast<int>(song.channels.size());
        out.title = song.title;
        // With channel1 at 0 all channels are held and channel2 is not looked at. Otherwise
        // channel2 counts only from 1 up, so -1 asks for a single channel.
        if (channel1 == 0) {
            for (int channel = 1; channel <= out.channels; ++channel) out.heldChannels.push_back(channel);
        } else {
            out.heldChannels.assign(1, channel1);
            if (channel2 >= 1) out.heldChannels.push_back(channel2);
        }
        // Rounds up, so a song one row longer than a pattern gets two patterns, the second with
        // one row.
        const std::uint32_t patterns = (song.rows + ROWS_PER_PATTERN - 1) / ROWS_PER_PATTERN;
        out.patterns.resize(patterns);
        for (std::uint32_t p = 0; p < patterns; ++p) {
            // Patterns are played once each in order, so position p names pattern p. A position is
            // one byte, which the pattern number must fit.
            out.positions.push_back(static_cast<std::uint8_t>(p));
            Pattern &pattern = out.patterns[p];
            pattern.rows = static_cast<int>(std::min<std::uint32_t>(ROWS_PER_PATTERN, song.rows - p * ROWS_PER_PATTERN));
            pattern.notes.resize(out.heldChannels.size() * static_cast<std::size_t>(pattern.rows));
            if (sources) pattern.sources.resize(pattern.notes.size());
        }
        for (std::size_t held = 0; held < out.heldChannels.size(); ++held) {
            const ChannelRows rows = channelRows(song, out.heldChannels[held]);
            for (std::uint32_t p = 0; p < patterns; ++p) {
                Pattern &pattern = out.patterns[p];
                const auto first = static_cast<std::ptrdiff_t>(p * ROWS_PER_PATTERN);
                std::copy_n(rows.codes.begin() + first, pattern.rows, pattern.channel(held));
                if (!sources) continue;
                // The rows of one held channel lie together, followed by those of the next. The
                // step is this pattern's own row count, which can be smaller in the last pattern.
                RowSource *source = pattern.sources.data() + held * static_cast<std::size_t>(pattern.rows);
                for (int row = 0; row < pattern.rows; ++row) {
                    source[row].reach = static_cast<std::int8_t>(rows.ranges[static_cast<std::size_t>(first + row)]);
                }
            }
        }
        if (sources) {
            out.format = "Standard MIDI File, format " + std::to_string(song.format);
            for (const int channel : out.heldChannels) {
                const MidiChannel &source = song.channels[static_cast<std::size_t>(channel - 1)];
                out.channelNames.push_back(source.trackName);
                // The percussion channel is named as drums whatever its program number says.
                out.channelInstruments.push_back(source.drums ? "drums" : generalMidiProgramName(source.program));
            }
        }
    } catch (const std::bad_alloc &) {
        return Failure("Out of memory.");
    }
    return Failure();
}

const char *generalMidiProgramName(int program) {
    // General MIDI's program names, by program number as stored (its list counts from 1).
    static const char *const NAMES[128] = {
        "Acoustic Grand Piano", "Bright Acoustic Piano", "Electric Grand Piano", "Honky-tonk Piano",
        "Electric Piano 1", "Electric Piano 2", "Harpsichord", "Clavinet",
        "Celesta", "Glockenspiel", "Music Box", "Vibraphone",
        "Marimba", "Xylophone", "Tubular Bells", "Dulcimer",
        "Drawbar Organ", "Percussive Organ", "Rock Organ", "Church Organ",
        "Reed Organ", "Accordion", "Harmonica", "Tango Accordion",
        "Acoustic Guitar (nylon)", "Acoustic Guitar (steel)", "Electric Guitar (jazz)", "Electric Guitar (clean)",
        "Electric Guitar (muted)", "Overdriven Guitar", "Distortion Guitar", "Guitar Harmonics",
        "Acoustic Bass", "Electric Bass (finger)", "Electric Bass (pick)", "Fretless Bass",
        "Slap Bass 1", "Slap Bass 2", "Synth Bass 1", "Synth Bass 2",
        "Violin", "Viola", "Cello", "Contrabass",
        "Tremolo Strings", "Pizzicato Strings", "Orchestral Harp", "Timpani",
        "String Ensemble 1", "String Ensemble 2", "Synth Strings 1", "Synth Strings 2",
        "Choir Aahs", "Voice Oohs", "Synth Voice", "Orchestra Hit",
        "Trumpet", "Trombone", "Tuba", "Muted Trumpet",
        "French Horn", "Brass Section", "Synth Brass 1", "Synth Brass 2",
        "Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax",
        "Oboe", "English Horn", "Bassoon", "Clarinet",
        "Piccolo", "Flute", "Recorder", "Pan Flute",
        "Blown Bottle", "Shakuhachi", "Whistle", "Ocarina",
        "Lead 1 (square)", "Lead 2 (sawtooth)", "Lead 3 (calliope)", "Lead 4 (chiff)",
        "Lead 5 (charang)", "Lead 6 (voice)", "Lead 7 (fifths)", "Lead 8 (bass + lead)",
        "Pad 1 (new age)", "Pad 2 (warm)", "Pad 3 (polysynth)", "Pad 4 (choir)",
        "Pad 5 (bowed)", "Pad 6 (metallic)", "Pad 7 (halo)", "Pad 8 (sweep)",
        "FX 1 (rain)", "FX 2 (soundtrack)", "FX 3 (crystal)", "FX 4 (atmosphere)",
        "FX 5 (brightness)", "FX 6 (goblins)", "FX 7 (echoes)", "FX 8 (sci-fi)",
        "Sitar", "Banjo", "Shamisen", "Koto",
        "Kalimba", "Bagpipe", "Fiddle", "Shanai",
        "Tinkle Bell", "Agogo", "Steel Drums", "Woodblock",
        "Taiko Drum", "Melodic Tom", "Synth Drum", "Reverse Cymbal",
        "Guitar Fret Noise", "Breath Noise", "Seashore", "Bird Tweet",
        "Telephone Ring", "Helicopter", "Applause", "Gunshot",
    };
    // The mask keeps the index within the 128 names for any argument: 128 gives the name of 0. The
    // text is static, so the caller must not free it.
    return NAMES[program & 0x7F];
}

}  // namespace midi
