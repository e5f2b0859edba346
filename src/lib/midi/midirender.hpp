// The sound of a MIDI file's channels as velmora reads them: each channel's note codes played as
// a square wave, 44,100 16-bit mono samples a second, at the pace of the file's tempo map, a
// piece at a time so that no song is ever held whole as samples.
#ifndef VELMORA_LIB_MIDI_MIDIRENDER_HPP
#define VELMORA_LIB_MIDI_MIDIRENDER_HPP

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lib/base/failure.hpp"
#include "lib/midi/midifile.hpp"

namespace midi {

constexpr std::uint32_t SAMPLE_RATE = 44100;

// The channel number that asks for every channel mixed.
constexpr int ALL_CHANNELS = 0;

// The peak of the mix: each of V voices swings between -PEAK / V and PEAK / V, so that the sum
// never leaves 16 bits.
constexpr std::int16_t RENDER_PEAK = 12000;

// Frequency in hertz of a note code 1 to 60: equal temperament on MIDI key code + 35, the A of
// key 69 at 440 Hz.
double frequencyOfCode(int code);

// The sample at which row `row` starts, rows timed by the song's tempo map: with 4 tick = row *
// division, the time is the sum over the tempo segments of ticks * microseconds per quarter /
// division, and the sample the floor of that time * 44,100 / 1,000,000.
class RowClock {
public:
    RowClock() = default;
    // At the start of row 0 of song, which must outlive the clock.
    explicit RowClock(const MidiSong &song) : song_(&song) {}
    // The start of the next row: the first call gives row 1's, the next row 2's, and so on.
    std::uint64_t nextRowStart();

private:
    const MidiSong *song_ = nullptr;
    std::uint64_t row_ = 0;
    std::uint64_t quarterTicks_ = 0;  // 4 tick at the clock's place
    std::uint64_t weighted_ = 0;      // sum of 4 ticks * microseconds per quarter up to there
    std::size_t nextTempo_ = 0;
    std::uint32_t tempo_ = DEFAULT_MICROSECONDS_PER_QUARTER;
};

// Renders one channel, or all of them mixed, from the first row of the song to the end of its
// last row. The song must outlive the render and stay as it was.
class MidiRender {
public:
    // Prepares the render of channel (1 to song.channels.size(), or ALL_CHANNELS; the caller
    // guarantees it). Fails only on memory that runs out ("Out of memory.").
    Failure start(const MidiSong &song, int channel);

    // Samples of the whole render.
    std::uint64_t totalSamples() const { return total_; }

    // Writes the next samples, at most count of them, into samples; gives how many, 0 at the end.
    // The pieces together are the same samples whatever their sizes.
    std::size_t render(std::int16_t *samples, std::size_t count);

private:
    struct Voice {
        std::vector<NoteCode> codes;  // per row
        int code = 0;                 // sounding now, 0 for none
        double halfPeriodsPerSample = 0;
        std::uint64_t noteStart = 0;  // sample its note started on
    };

    void enterRow();

    const MidiSong *song_ = nullptr;
    std::vector<Voice> voices_;
    std::int16_t amplitude_ = 0;
    std::uint64_t total_ = 0;
    std::uint64_t sample_ = 0;     // the next sample to write
    std::uint32_t row_ = 0;        // the row it lies in
    std::uint64_t rowEnd_ = 0;     // the first sample of the next row
    RowClock clock_;
};

}  // namespace midi

#endif
