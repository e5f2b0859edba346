// The MIDI reader and its render, on files built with tools/midibuilder from the format's
// facts: chunks of 4 type bytes and a 32-bit big-endian length, MThd's format, track count and
// division, MTrk events of variable-length delta times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lib/midi/midifile.hpp"
#include "lib/midi/midirender.hpp"
#include "compositions.hpp"
#include "midibuilder.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Codes = std::vector<int>;

constexpr int H = NOTE_HOLD;

// A note of a fixture, in ticks; key as MIDI numbers it.
struct Note {
    std::uint32_t on;
    std::uint32_t off;
    int key;
    int channel = 1;
};

// A track of the notes: their note-ons and note-offs in the order of their ticks, the note-offs
// of a tick before its note-ons (a note that ends where the next of its key starts), then the
// end of the track at endTick (or at the last event). Under running status the note-offs are
// note-ons of velocity 0, so that every event after the first leaves its status byte out.
MidiTrack notesTrack(const std::vector<Note> &notes, std::uint32_t endTick = 0, bool runningStatus = false) {
    struct Timed {
        std::uint32_t tick;
        int order;  // note-offs before note-ons
        std::size_t index;
        MidiEvent event;
    };
    std::vector<Timed> timed;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        timed.push_back({notes[i].on, 1, i, noteOn(0, notes[i].channel, notes[i].key)});
        timed.push_back({notes[i].off, 0, i,
                         runningStatus ? noteOn(0, notes[i].channel, notes[i].key, 0) : noteOff(0, notes[i].channel, notes[i].key)});
    }
    std::stable_sort(timed.begin(), timed.end(), [](const Timed &a, const Timed &b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    MidiTrack track;
    track.runningStatus = runningStatus;
    std::uint32_t tick = 0;
    for (Timed &t : timed) {
        t.event.delta = t.tick - tick;
        tick = t.tick;
        track.events.push_back(t.event);
    }
    track.events.push_back(endOfTrack(std::max(endTick, tick) - tick));
    return track;
}

MidiDescription oneTrack(const MidiTrack &track, std::uint16_t division = 4) {
    MidiDescription file;
    file.format = 0;
    file.division = division;
    file.tracks = {track};
    return file;
}

midi::MidiSong read(const Bytes &bytes) {
    midi::MidiSong song;
    const Failure failure = midi::readMidiFile(bytes.data(), bytes.size(), song);
    EXPECT_FALSE(failure) << failure.message();
    return song;
}

std::string failureOf(const Bytes &bytes) {
    midi::MidiSong song;
    return midi::readMidiFile(bytes.data(), bytes.size(), song).message();
}

Codes codesOf(const midi::MidiSong &song, int channel) {
    if (channel > static_cast<int>(song.channels.size())) {
        ADD_FAILURE() << "no channel " << channel;
        return {};
    }
    const midi::ChannelRows rows = midi::channelRows(song, channel);
    return Codes(rows.codes.begin(), rows.codes.end());
}

TEST(MidiBuilder, WritesTheBytesOfTheFormat) {
    // Worked by hand from the format: MThd, length 6, format 1, 1 track, 96 ticks a quarter;
    // MTrk of 12 bytes: delta 0, note-on channel 1 key 60 velocity 100; delta 200 as the
    // variable-length 0x81 0x48 (200 = 1 * 128 + 72), the same status left out (running
    // status), key 60 velocity 0; delta 0, end of track FF 2F 00.
    MidiDescription file;
    MidiTrack track{{noteOn(0, 1, 60), noteOn(200, 1, 60, 0), endOfTrack()}, true};
    file.tracks = {track};
    const Bytes expected = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0, 96,
                            'M', 'T', 'r', 'k', 0, 0, 0, 12, 0, 0x90, 60, 100, 0x81, 0x48, 60, 0, 0, 0xFF, 0x2F, 0};
    EXPECT_EQ(buildMidi(file), expected);
    EXPECT_EQ(variableLength(0x0FFFFFFF), (Bytes{0xFF, 0xFF, 0xFF, 0x7F}));
    EXPECT_EQ(variableLength(0x80), (Bytes{0x81, 0x00}));
}

TEST(MidiRows, NearestRowAndTheMidpointGoesLater) {
    struct Case {
        std::uint64_t tick;
        int division;
        std::uint32_t row;
    };
    // A row is division / 4 ticks. Division 96: rows every 24 ticks, tick 12 halfway between
    // rows 0 and 1 goes to 1, 11 to 0, 35 to 1, 36 (halfway to 2) to 2. Division 8: rows every
    // 2 ticks, tick 1 halfway goes to 1, tick 3 to 2. Division 10: rows at 0, 2.5, 5, 7.5: tick
    // 1 (0.4 row) is row 0, 2 (0.8) row 1, 3 (1.2) row 1, 4 (1.6) row 2; a midpoint needs 8 tick
    // = division * (2k + 1), so only divisions that are multiples of 8 have one. Division 6:
    // rows at 0, 1.5, 3: tick 1 (0.67 row) is row 1, 2 (1.33) row 1, 3 row 2. Division 1: four
    // rows a tick. Division 3: tick 1 is 1.33 rows, row 1; tick 2 is 2.67, row 3.
    const Case cases[] = {
        {0, 96, 0}, {11, 96, 0}, {12, 96, 1}, {13, 96, 1}, {24, 96, 1}, {35, 96, 1}, {36, 96, 2}, {96, 96, 4},
        {1, 8, 1}, {3, 8, 2}, {1, 10, 0}, {2, 10, 1}, {3, 10, 1}, {4, 10, 2}, {1, 6, 1}, {2, 6, 1}, {3, 6, 2},
        {5, 1, 20}, {1, 3, 1}, {2, 3, 3}, {12, 24, 2}, {3, 24, 1}, {2, 24, 0},
    };
    for (const Case &c : cases) EXPECT_EQ(midi::rowOfTick(c.tick, c.division), c.row) << c.tick << " / " << c.division;
}

TEST(MidiRows, MidpointInAFile) {
    // Division 8, a row every 2 ticks. A note from tick 1 (halfway between rows 0 and 1: row 1)
    // to tick 5 (halfway between rows 2 and 3: row 3) sounds on rows 1 and 2.
    const midi::MidiSong song = read(buildMidi(oneTrack(notesTrack({{1, 5, 60}}), 8)));
    EXPECT_EQ(song.rows, 3u);
    EXPECT_EQ(codesOf(song, 1), (Codes{0, 25, H}));
}

TEST(MidiKeys, CodesAndClampingToTheFiveOctaves) {
    struct Case {
        int key;
        int code;
        midi::KeyRange range;
    };
    // Middle C, key 60, is code 25: code = key - 35. Keys 36 to 95 are codes 1 to 60; 35 and
    // below go to 1 as too low, 96 and above to 60 as too high.
    const Case cases[] = {
        {0, 1, midi::KeyRange::TOO_LOW},    {35, 1, midi::KeyRange::TOO_LOW},  {36, 1, midi::KeyRange::INSIDE},
        {60, 25, midi::KeyRange::INSIDE},   {69, 34, midi::KeyRange::INSIDE},  {95, 60, midi::KeyRange::INSIDE},
        {96, 60, midi::KeyRange::TOO_HIGH}, {127, 60, midi::KeyRange::TOO_HIGH},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(midi::codeOfKey(c.key), c.code) << c.key;
        EXPECT_EQ(midi::rangeOfKey(c.key), c.range) << c.key;
    }

    // In a file, the range is kept on the row the note starts on: 35 on rows 0-1, 96 on rows
    // 2-3, 60 on row 4.
    const midi::MidiSong song = read(buildMidi(oneTrack(notesTrack({{0, 2, 35}, {2, 4, 96}, {4, 5, 60}}))));
    const midi::ChannelRows rows = midi::channelRows(song, 1);
    EXPECT_EQ(Codes(rows.codes.begin(), rows.codes.end()), (Codes{1, H, 60, H, 25}));
    const std::vector<midi::KeyRange> ranges = {midi::KeyRange::TOO_LOW, midi::KeyRange::INSIDE, midi::KeyRange::TOO_HIGH,
                                                midi::KeyRange::INSIDE, midi::KeyRange::INSIDE};
    EXPECT_EQ(rows.ranges, ranges);
}

TEST(MidiCells, TheHighestNoteSoundingIsTheMelody) {
    struct Case {
        const char *what;
        std::vector<Note> notes;  // division 4: a tick is a row
        Codes codes;
    };
    // Key 60 is code 25, 64 is 29, 67 is 32, 72 is 37.
    const Case cases[] = {
        // A chord gives its top note, held while it lasts.
        {"chord", {{0, 4, 60}, {0, 4, 64}, {0, 4, 67}}, {32, H, H, H}},
        // A lower note still held when a higher one ends goes on from that row.
        {"lower goes on", {{0, 8, 60}, {0, 3, 67}}, {32, H, H, 25, H, H, H, H}},
        // A higher note over a held one takes the rows it sounds, then the held one comes back.
        {"higher over held", {{0, 6, 60}, {2, 4, 72}}, {25, H, 37, H, 25, H}},
        // A lower note starting under a held higher one is not heard.
        {"lower under held", {{0, 4, 72}, {1, 3, 60}}, {37, H, H, H}},
        // Two soundings of one key: the one started later is the melody and is struck on its
        // row; the note-off at row 4 ends the earlier one, so the later goes on held to row 6.
        {"one key twice", {{0, 4, 60}, {2, 6, 60}}, {25, H, 25, H, H, H}},
        // A note that ends where the next of its key starts is struck again.
        {"repeated", {{0, 2, 60}, {2, 4, 60}}, {25, H, 25, H}},
        // Rows where nothing sounds are rests.
        {"rests between", {{0, 1, 64}, {3, 5, 60}}, {29, 0, 0, 25, H}},
        // Overlapping notes, each rising above the last: each is struck where it starts, the
        // highest held to its end, then the one below it that still sounds comes back.
        {"overlapping", {{0, 3, 60}, {1, 5, 64}, {2, 4, 67}}, {25, 29, 32, H, 29}},
    };
    for (const Case &c : cases) {
        const midi::MidiSong song = read(buildMidi(oneTrack(notesTrack(c.notes))));
        EXPECT_EQ(codesOf(song, 1), c.codes) << c.what;
    }
}

TEST(MidiCells, NoteOffsVelocityZeroShortNotesAndTheTrackEnd) {
    // Division 96, a row every 24 ticks. Key 60 on at tick 0; a note-on of velocity 0 at tick
    // 48 (row 2) ends it. Key 64 at tick 60 (row 2.5, the midpoint: row 3) to tick 65 (row 2.7:
    // row 3) lasts less than a row: it takes row 3 alone. A note-off of key 67, which does not
    // sound, changes nothing. Key 55 (code 20, below key 64, so that key 64 still sounding would
    // hide it) on at tick 96 (row 4) is never released and ends with the track at tick 168
    // (row 7).
    MidiTrack track{{noteOn(0, 1, 60), noteOn(48, 1, 60, 0), noteOff(0, 1, 67), noteOn(12, 1, 64),
                     noteOff(5, 1, 64), noteOn(31, 1, 55), endOfTrack(72)}};
    const midi::MidiSong song = read(buildMidi(oneTrack(track, 96)));
    EXPECT_EQ(song.rows, 7u);
    EXPECT_EQ(codesOf(song, 1), (Codes{25, H, 0, 29, 20, H, H}));
    ASSERT_EQ(song.channels[0].notes.size(), 3u);
}

TEST(MidiChannels, TrackAndChannelPairsNamesProgramsAndDrums) {
    // Format 1: a conductor track with no notes (tempo, time signature, and a program change
    // for MIDI channel 2 that the later tracks' notes on channel 2 hear); track 1 plays MIDI
    // channels 3 and 1, changes channel 1's program after its first note and names itself a
    // second time (the first name is the track's); track 2 plays
    // channel 10 and channel 2. The pairs come in the order of the tracks and then of the
    // MIDI channel: (1, 1), (1, 3), (2, 2), (2, 10).
    MidiDescription file;
    file.tracks.push_back({{trackName(0, "Song"), tempo(0, 400000), timeSignature(0, 3, 2), programChange(0, 2, 40),
                            endOfTrack(0)}});
    file.tracks.push_back({{trackName(0, "Lead"), programChange(0, 1, 73), programChange(0, 3, 32), noteOn(0, 3, 48),
                            noteOn(0, 1, 72), programChange(10, 1, 0), trackName(0, "Later"), noteOff(14, 1, 72), noteOff(0, 3, 48),
                            endOfTrack(0)}});
    file.tracks.push_back({{noteOn(0, 10, 36), noteOn(0, 2, 60), noteOff(24, 10, 36), noteOff(0, 2, 60),
                            endOfTrack(0)}});
    const midi::MidiSong song = read(buildMidi(file));
    EXPECT_EQ(song.format, 1);
    EXPECT_EQ(song.title, "Song");
    struct Expected {
        int track;
        int midiChannel;
        bool drums;
        const char *name;
        int program;  // 73 Flute, 32 Acoustic Bass, 40 Violin, none set on channel 10: 0
    };
    const Expected expected[] = {
        {1, 1, false, "Lead", 73}, {1, 3, false, "Lead", 32}, {2, 2, false, "", 40}, {2, 10, true, "", 0},
    };
    ASSERT_EQ(song.channels.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const midi::MidiChannel &pair = song.channels[i];
        EXPECT_EQ(pair.track, expected[i].track) << i;
        EXPECT_EQ(pair.midiChannel, expected[i].midiChannel) << i;
        EXPECT_EQ(pair.drums, expected[i].drums) << i;
        EXPECT_EQ(pair.trackName, expected[i].name) << i;
        EXPECT_EQ(pair.program, expected[i].program) << i;
    }
    EXPECT_STREQ(midi::generalMidiProgramName(73), "Flute");
    EXPECT_STREQ(midi::generalMidiProgramName(32), "Acoustic Bass");
    EXPECT_STREQ(midi::generalMidiProgramName(0), "Acoustic Grand Piano");
    EXPECT_STREQ(midi::generalMidiProgramName(127), "Gunshot");
    // Key 72 is code 37, key 48 code 13, 36 code 1, 60 code 25; a row is 24 ticks, so each note
    // of 24 ticks takes one row.
    EXPECT_EQ(codesOf(song, 1), (Codes{37}));
    EXPECT_EQ(codesOf(song, 2), (Codes{13}));
    EXPECT_EQ(codesOf(song, 3), (Codes{25}));
    EXPECT_EQ(codesOf(song, 4), (Codes{1}));
}

TEST(MidiEvents, RunningStatusFormatZeroAndEventsThatChangeNoRow) {
    // One melody in format 0, once with every status byte and once under running status (its
    // note-offs note-ons of velocity 0), with
    // a tempo change, a time signature, a key signature, a controller, a pitch bend and a
    // system-exclusive event among the notes: the same rows both ways (key 62 is code 27), and
    // the tempo events do not move a row.
    const std::vector<Note> notes = {{0, 96, 60}, {96, 192, 62}, {192, 288, 64}};
    auto melody = [&](bool runningStatus) {
        MidiTrack track = notesTrack(notes, 0, runningStatus);
        track.events.insert(track.events.begin() + 1,
                            {tempo(0, 250000), timeSignature(0, 6, 3), metaEvent(0, 0x59, {0xFF, 0}),
                             controller(0, 1, 7, 90), pitchBend(0, 1, 8192), systemExclusive(0, {0x7E, 0x7F, 0xF7})});
        return buildMidi(oneTrack(track, 96));
    };
    const Bytes plainBytes = melody(false);
    const Bytes runningBytes = melody(true);
    ASSERT_LT(runningBytes.size(), plainBytes.size());
    const Codes expected = {25, H, H, H, 27, H, H, H, 29, H, H, H};
    for (const Bytes &bytes : {plainBytes, runningBytes}) {
        const midi::MidiSong song = read(bytes);
        EXPECT_EQ(song.format, 0);
        EXPECT_EQ(codesOf(song, 1), expected);
        ASSERT_EQ(song.tempos.size(), 1u);
        EXPECT_EQ(song.tempos[0].microsecondsPerQuarter, 250000u);
    }
}

TEST(MidiFile, ChunksOfUnknownTypesLongerHeadersAndTracksPastTheCount) {
    // A header of 9 bytes (the 3 after the 6 skipped), chunks of unknown types before the
    // tracks, a first track that ends early (its end of track at tick 24 while the second
    // track plays on to tick 96), and a third MTrk that the header does not count and that is
    // not read. Division 96: track 1 holds key 60 rows 0 to 1, track 2 key 64 rows 0 to 4.
    MidiDescription file;
    file.headerExtra = {0xFF, 0xFF, 0xFF};
    file.chunksBeforeTracks = {{"XYZW", {1, 2, 3}}, {"MTrX", {}}};
    file.tracks = {notesTrack({{0, 24, 60}}), notesTrack({{0, 96, 64}}), notesTrack({{0, 9600, 70}})};
    file.trackCount = 2;
    const midi::MidiSong song = read(buildMidi(file));
    ASSERT_EQ(song.channels.size(), 2u);
    EXPECT_EQ(song.rows, 4u);
    EXPECT_EQ(codesOf(song, 1), (Codes{25, 0, 0, 0}));
    EXPECT_EQ(codesOf(song, 2), (Codes{29, H, H, H}));
}

TEST(MidiFile, Refusals) {
    MidiDescription good = oneTrack(notesTrack({{0, 4, 60}}));
    auto with = [&](auto change) {
        MidiDescription file = good;
        change(file);
        return buildMidi(file);
    };
    auto patched = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
        Bytes file = buildMidi(good);
        std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
        return file;
    };
    // The bytes of a file of the track alone: MThd (14 bytes), MTrk header at 14, events at 22.
    auto track = [&](const Bytes &events, std::uint16_t tracks = 1) {
        MidiDescription file = good;
        file.trackCount = tracks;
        file.tracks.clear();
        Bytes out = buildMidi(file);
        const Bytes head = {'M', 'T', 'r', 'k', 0, 0, 0, static_cast<std::uint8_t>(events.size())};
        out.insert(out.end(), head.begin(), head.end());
        out.insert(out.end(), events.begin(), events.end());
        return out;
    };
    const std::string damaged = midi::DAMAGED_MIDI_FILE;
    EXPECT_EQ(damaged, "The MIDI file cannot be read: it is damaged or cut short.");

    // 64 pairs fit the model, 65 do not: 5 tracks of 13 MIDI channels each.
    auto pairs = [&](int tracks, int channels) {
        MidiDescription file;
        for (int t = 0; t < tracks; ++t) {
            std::vector<Note> notes;
            for (int c = 1; c <= channels; ++c) notes.push_back({0, 1, 60, c});
            file.tracks.push_back(notesTrack(notes));
        }
        return buildMidi(file);
    };
    // 16384 rows (the model's 256 patterns of 64) fit; a note to row 16385 does not. Division
    // 4: a row a tick.
    auto lasting = [&](std::uint32_t ticks) { return buildMidi(oneTrack(notesTrack({{0, ticks, 60}}))); };

    struct Case {
        const char *what;
        Bytes file;
        std::string message;  // empty: read
    };
    const Case cases[] = {
        {"format 2", with([](MidiDescription &f) { f.format = 2; }),
         "The MIDI file is of format 2, a series of independent songs; velmora reads formats 0 and 1."},
        {"format 3", with([](MidiDescription &f) { f.format = 3; }),
         "The MIDI file is of format 3, which does not exist; velmora reads formats 0 and 1."},
        // -25 frames per second (0xE7), 40 ticks a frame.
        {"SMPTE", with([](MidiDescription &f) { f.division = 0xE728; }),
         "The MIDI file counts its time in SMPTE frames per second; velmora reads only files that count it in "
         "ticks per quarter note."},
        {"no notes", with([](MidiDescription &f) { f.tracks = {{{trackName(0, "x"), tempo(0, 1), endOfTrack()}}}; }),
         "The MIDI file holds no notes."},
        {"no tracks", with([](MidiDescription &f) { f.tracks.clear(); }), "The MIDI file holds no notes."},
        {"not MIDI", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0}, "The file is not a MIDI file: it does not start with MThd."},
        {"64 pairs", pairs(4, 16), ""},
        {"65 pairs", pairs(5, 13),
         "The MIDI file has more than 64 channels with notes (a track and a MIDI channel each); velmora holds at "
         "most 64."},
        {"16384 rows", lasting(16384), ""},
        {"16385 rows", lasting(16385),
         "The MIDI file's song is longer than velmora holds: 256 patterns of 64 sixteenth notes (16384 rows)."},
        // Hostile sizes and damage: each the damaged message, nothing allocated for them.
        {"chunk of 4 GB", patched(18, {0xFF, 0xFF, 0xFF, 0xFF}), damaged},
        {"header of 4 GB", patched(4, {0xFF, 0xFF, 0xFF, 0xFF}), damaged},
        {"header of 5", patched(4, {0, 0, 0, 5}), damaged},
        {"65535 tracks", patched(10, {0xFF, 0xFF}), damaged},
        {"division 0", patched(12, {0, 0}), damaged},
        {"delta of 5 bytes", track({0x81, 0x80, 0x80, 0x80, 0x00, 0x90, 60, 100}), damaged},
        {"delta of 4 bytes", track({0x80, 0x80, 0x80, 0x00, 0x90, 60, 100}), ""},
        {"meta length of 5 bytes", track({0, 0x90, 60, 100, 0, 0xFF, 1, 0x81, 0x80, 0x80, 0x80, 0}), damaged},
        {"meta past the chunk", track({0, 0x90, 60, 100, 0, 0xFF, 1, 100, 'a'}), damaged},
        {"sysex past the chunk", track({0, 0x90, 60, 100, 0, 0xF0, 100, 1}), damaged},
        {"sysex of 4 GB", track({0, 0x90, 60, 100, 0, 0xF0, 0x8F, 0xFF, 0xFF, 0x7F, 1}), damaged},
        {"running status first", track({0, 60, 100}), damaged},
        {"running status after meta", track({0, 0x90, 60, 100, 0, 0xFF, 1, 0, 0, 62, 100}), damaged},
        {"running status after sysex", track({0, 0x90, 60, 100, 0, 0xF0, 0, 0, 62, 100}), damaged},
        {"data byte of 0x80", track({0, 0x90, 0x80, 100}), damaged},
        {"system common status", track({0, 0x90, 60, 100, 0, 0xF2, 0, 0}), damaged},
        {"event cut at the chunk end", track({0, 0x90, 60}), damaged},
        {"track without end of track", track({0, 0x90, 60, 100, 4, 0x80, 60, 0}), ""},
        {"fewer tracks than counted", track({0, 0x90, 60, 100}, 2), damaged},
    };
    for (const Case &c : cases) EXPECT_EQ(failureOf(c.file), c.message) << c.what;
}

TEST(MidiFile, EveryCutOfASmallFile) {
    // MThd, one MTrk (note-on, tempo, note-off, end of track), a second MTrk. A file cut
    // anywhere before its end misses part of a chunk the header counts: fewer than 4 bytes are
    // not even "MThd", and every longer cut gives the damaged message. Only the whole file is
    // read.
    MidiDescription file;
    file.tracks = {{{noteOn(0, 1, 60), tempo(10, 300000), noteOff(200, 1, 60), endOfTrack()}},
                   {{noteOn(0, 2, 64), noteOff(96, 2, 64), endOfTrack()}}};
    const Bytes whole = buildMidi(file);
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        const Bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        const std::string expected = cut < 4 ? "The file is not a MIDI file: it does not start with MThd."
                                             : midi::DAMAGED_MIDI_FILE;
        EXPECT_EQ(failureOf(part), expected) << "cut at " << cut;
    }
    EXPECT_EQ(failureOf(whole), "");
    EXPECT_TRUE(midi::looksLikeMidi(whole.data(), 4));
    EXPECT_FALSE(midi::looksLikeMidi(whole.data(), 3));
}

TEST(MidiSongModel, PatternsOf64RowsAndAShorterLast) {
    // Division 4, a row a tick. Channel 1 holds key 60 from row 0 to 150 (150 rows: patterns
    // of 64, 64 and 22); channel 2 key 67 from row 63 to 65, across the first pattern's end.
    const midi::MidiSong song = read(buildMidi(oneTrack(notesTrack({{0, 150, 60}, {63, 65, 67, 2}}))));
    ASSERT_EQ(song.rows, 150u);
    Song model;
    ASSERT_FALSE(midi::fillSong(song, 2, 1, false, model));
    EXPECT_EQ(model.channels, 2);
    EXPECT_EQ(model.heldChannels, (std::vector<int>{2, 1}));
    EXPECT_EQ(model.positions, (std::vector<std::uint8_t>{0, 1, 2}));
    ASSERT_EQ(model.patterns.size(), 3u);
    EXPECT_EQ(model.patterns[0].rows, 64);
    EXPECT_EQ(model.patterns[1].rows, 64);
    EXPECT_EQ(model.patterns[2].rows, 22);
    // Held channel 0 is MIDI channel 2: rest to row 62, code 32 on row 63 (the first
    // pattern's last), hold on row 0 of the second, rest after.
    EXPECT_EQ(model.patterns[0].channel(0)[62], NOTE_REST);
    EXPECT_EQ(model.patterns[0].channel(0)[63], 32);
    EXPECT_EQ(model.patterns[1].channel(0)[0], H);
    EXPECT_EQ(model.patterns[1].channel(0)[1], NOTE_REST);
    // Held channel 1: code 25 on the first row, held through the last row of the last pattern.
    EXPECT_EQ(model.patterns[0].channel(1)[0], 25);
    EXPECT_EQ(model.patterns[2].channel(1)[21], H);

    Song single;
    ASSERT_FALSE(midi::fillSong(song, 1, -1, false, single));
    EXPECT_EQ(single.heldChannels, (std::vector<int>{1}));
    EXPECT_EQ(single.patterns[2].notes.size(), 22u);
}

// A render taken whole in pieces of the given size.
std::vector<std::int16_t> renderAll(const midi::MidiSong &song, int channel, std::size_t piece) {
    midi::MidiRender render;
    EXPECT_FALSE(render.start(song, channel));
    std::vector<std::int16_t> out;
    std::vector<std::int16_t> buffer(piece);
    while (std::size_t written = render.render(buffer.data(), piece)) out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(written));
    EXPECT_EQ(out.size(), render.totalSamples());
    return out;
}

TEST(MidiRender, LengthFromTheTempoMap) {
    struct Case {
        const char *what;
        std::vector<MidiEvent> tempos;  // in a conductor track
        std::uint64_t samples;
    };
    // The song: 8 rows of division 96, 192 ticks. At the default 500,000 us a quarter the two
    // quarters take 1 s: 44,100 samples. At 250,000 from tick 0: 22,050. 500,000 to tick 100,
    // then 250,000: 100 / 96 * 0.5 + 92 / 96 * 0.25 = 73 / 96 s, 44,100 * 73 / 96 = 33,534.375,
    // so 33,534 samples. A tempo event after the song's end changes nothing.
    const Case cases[] = {
        {"default", {}, 44100},
        {"faster", {tempo(0, 250000)}, 22050},
        {"change off a row", {tempo(100, 250000)}, 33534},
        {"after the end", {tempo(500, 1000)}, 44100},
    };
    for (const Case &c : cases) {
        MidiDescription file;
        MidiTrack conductor{c.tempos};
        conductor.events.push_back(endOfTrack());
        file.tracks = {conductor, notesTrack({{0, 192, 69}})};
        const midi::MidiSong song = read(buildMidi(file));
        midi::MidiRender render;
        ASSERT_FALSE(render.start(song, 1));
        EXPECT_EQ(render.totalSamples(), c.samples) << c.what;
    }
}

TEST(MidiRender, NotesAsSquareWavesRestsSilentPiecesAsTheWhole) {
    // Division 96 at 500,000 us a quarter: a row is 0.125 s, 5512.5 samples, row r starting at
    // floor(5512.5 r). Channel 1: key 69 (440 Hz) on rows 0 to 1, rest on row 1, key 81 (880 Hz)
    // on row 2; channel 2: key 57 (220 Hz) on row 2. Three rows: floor(5512.5 * 3) = 16,537
    // samples.
    MidiDescription file = oneTrack(notesTrack({{0, 24, 69}, {48, 72, 81}, {48, 72, 57, 2}}), 96);
    const midi::MidiSong song = read(buildMidi(file));
    const std::vector<std::int16_t> one = renderAll(song, 1, 4096);
    ASSERT_EQ(one.size(), 16537u);
    // 440 Hz: a half period is 44,100 / 880 = 50.1 samples, so samples 0 to 50 are high and
    // sample 51 the first low one, at the full peak of a single voice.
    EXPECT_EQ(one[0], midi::RENDER_PEAK);
    EXPECT_EQ(one[50], midi::RENDER_PEAK);
    EXPECT_EQ(one[51], -midi::RENDER_PEAK);
    // Row 1, samples 5512 to 11024, rests: silence.
    EXPECT_TRUE(std::all_of(one.begin() + 5512, one.begin() + 11025, [](std::int16_t s) { return s == 0; }));
    // Row 2 starts its note at sample 11025; at 880 Hz a half period is 25.06 samples.
    EXPECT_EQ(one[11024], 0);
    EXPECT_EQ(one[11025], midi::RENDER_PEAK);
    EXPECT_EQ(one[11025 + 25], midi::RENDER_PEAK);
    EXPECT_EQ(one[11025 + 26], -midi::RENDER_PEAK);

    // All channels mixed: each voice at half the peak; on row 2 both sound and are high at first.
    const std::vector<std::int16_t> all = renderAll(song, midi::ALL_CHANNELS, 4096);
    ASSERT_EQ(all.size(), 16537u);
    EXPECT_EQ(all[0], midi::RENDER_PEAK / 2);
    EXPECT_EQ(all[11025], 2 * (midi::RENDER_PEAK / 2));
    EXPECT_EQ(all[6000], 0);

    // Pieces of any size give the same samples as one piece of the whole.
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{5512}, std::size_t{100000}}) {
        EXPECT_EQ(renderAll(song, midi::ALL_CHANNELS, piece), all) << piece;
    }
    EXPECT_DOUBLE_EQ(midi::frequencyOfCode(34), 440.0);  // key 69
}

}  // namespace

namespace {

TEST(MidiExample, TheShippedTuneIsWhatModgenWritesAndReadsAsItsTwoChannels) {
    std::ifstream in(std::string(VELMORA_SOURCE_DIR) + "/examples/tune.mid", std::ios::binary);
    const Bytes shipped{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(shipped, buildMidi(tuneMidi()));

    const midi::MidiSong song = read(shipped);
    ASSERT_EQ(song.channels.size(), 2u);
    EXPECT_EQ(song.title, "velmora tune");
    EXPECT_EQ(song.channels[0].trackName, "Melody");
    EXPECT_EQ(song.channels[0].program, 73);  // Flute
    EXPECT_EQ(song.channels[1].trackName, "Chords");
    EXPECT_EQ(song.channels[1].program, 4);   // Electric Piano 1
    // The last chord starts on row 120 and lasts 7 rows; the melody's last note ends on row
    // 124: 127 rows, patterns of 64 and 63.
    EXPECT_EQ(song.rows, 127u);
    // The melody's first bar: keys 76, 74, 72, 74, 76 (codes 41, 39, 37, 39, 41) for 4, 2, 2, 4
    // and 4 sixteenths. The chords' first: C major over C (keys 36, 48, 52, 55), its top key 55
    // (code 20) for 7 rows, a rest, struck again.
    const Codes melody = codesOf(song, 1);
    EXPECT_EQ(Codes(melody.begin(), melody.begin() + 16), (Codes{41, H, H, H, 39, H, 37, H, 39, H, H, H, 41, H, H, H}));
    const Codes chords = codesOf(song, 2);
    EXPECT_EQ(Codes(chords.begin(), chords.begin() + 16), (Codes{20, H, H, H, H, H, H, 0, 20, H, H, H, H, H, H, 0}));
}

}  // namespace
