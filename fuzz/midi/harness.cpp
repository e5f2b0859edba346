// The MIDI reader under libFuzzer, in process: each input is a file's bytes. A file the reader
// takes is also made into velmora's song for its first two channels, every channel's rows are
// worked out and the start of the mix of all of them is rendered, and what the library promises
// of each is checked; a broken promise aborts, as a sanitizer's finding does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "lib/midi/midifile.hpp"
#include "lib/midi/midirender.hpp"

namespace {

void require(bool promise) {
    if (!promise) std::abort();
}

bool isCode(NoteCode code) { return code >= NOTE_HOLD && code <= NOTE_HIGHEST; }

// Samples rendered of each file at most, a second and a half: enough to cross rows and tempo
// changes, short enough to keep each run fast.
constexpr std::size_t RENDERED = 1 << 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    midi::MidiSong song;
    if (midi::readMidiFile(data, size, song)) return 0;
    require(!song.channels.empty() && song.channels.size() <= static_cast<std::size_t>(MAX_SONG_CHANNELS));
    require(song.rows >= 1 && song.rows <= midi::MAX_SONG_ROWS);
    require(song.division >= 1 && (song.format == 0 || song.format == 1));
    for (std::size_t i = 1; i < song.tempos.size(); ++i) require(song.tempos[i - 1].tick <= song.tempos[i].tick);

    const int count = static_cast<int>(song.channels.size());
    for (int channel = 1; channel <= count; ++channel) {
        const midi::MidiChannel &pair = song.channels[static_cast<std::size_t>(channel - 1)];
        require(pair.midiChannel >= 1 && pair.midiChannel <= 16 && pair.program >= 0 && pair.program <= 127);
        for (const midi::MidiNote &note : pair.notes) require(note.startRow < note.endRow && note.endRow <= song.rows);
        const midi::ChannelRows rows = midi::channelRows(song, channel);
        require(rows.codes.size() == song.rows && rows.ranges.size() == song.rows);
        NoteCode before = NOTE_REST;
        for (NoteCode code : rows.codes) {
            require(isCode(code) && !(code == NOTE_HOLD && before == NOTE_REST));
            before = code;
        }
    }

    Song model;
    const std::int8_t second = count >= 2 ? std::int8_t{2} : std::int8_t{-1};
    if (midi::fillSong(song, 1, second, false, model)) return 0;
    require(model.patterns.size() == model.positions.size() && model.patterns.size() <= MAX_SONG_PATTERNS);
    std::uint32_t rows = 0;
    for (const Pattern &pattern : model.patterns) {
        require(pattern.rows >= 1 && pattern.rows <= midi::ROWS_PER_PATTERN);
        require(pattern.notes.size() == model.heldChannels.size() * static_cast<std::size_t>(pattern.rows));
        rows += static_cast<std::uint32_t>(pattern.rows);
    }
    require(rows == song.rows);

    midi::MidiRender render;
    if (render.start(song, midi::ALL_CHANNELS)) return 0;
    std::int16_t piece[4096];
    std::size_t rendered = 0;
    while (rendered < RENDERED) {
        const std::size_t written = render.render(piece, sizeof piece / sizeof piece[0]);
        if (written == 0) break;
        rendered += written;
    }
    require(rendered == render.totalSamples() || rendered >= RENDERED);
    return 0;
}
