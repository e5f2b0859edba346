/*
 * Turns rows of note codes into square-wave samples, with row boundaries placed by the tempo map.
 * MidiRender::start expands the channels into voices, runs one clock through the whole song for
 * its length, then sets a fresh clock at the first row. render goes on sample by sample from where
 * the last call stopped, and enterRow updates the voices at each row boundary.
 */
#include "lib/midi/midirender.hpp"

#include <cmath>
#include <new>

namespace midi {

double frequencyOfCode(int code) {
    return 440.0 * std::pow(2.0, (code + KEY_OF_CODE_ZERO - 69) / 12.0);
}

std::uint64_t RowClock::nextRowStart() {
    const auto division = static_cast<std::uint64_t>(song_->division);
    ++row_;
    const std::uint64_t rowEnd = row_ * division;  // 4 tick of the row's start
    const std::vector<TempoChange> &tempos = song_->tempos;
    while (nextTempo_ < tempos.size() && 4 * tempos[nextTempo_].tick < rowEnd) {
        const std::uint64_t at = 4 * tempos[nextTempo_].tick;
        // Of several tempo events on one tick at most the first adds time; the last one sets the
        // tempo that follows.
        if (at > quarterTicks_) {
            weighted_ += (at - quarterTicks_) * tempo_;
            quarterTicks_ = at;
        }
        tempo_ = tempos[nextTempo_].microsecondsPerQuarter;
        ++nextTempo_;
    }
    weighted_ += (rowEnd - quarterTicks_) * tempo_;
    quarterTicks_ = rowEnd;
    // weighted_ / (4 division) microseconds, times 44,100 / 1,000,000 = 441 / 10,000. A song of
    // at most MAX_SONG_ROWS rows keeps weighted_ below 2^53 (4 tick < 2^29, tempo < 2^24), and
    // 441 weighted_ below 2^62.
    return 441 * weighted_ / (40000 * division);
}

Failure MidiRender::start(const MidiSong &song, int channel) {
    song_ = &song;
    try {
        voices_.clear();
        if (channel == ALL_CHANNELS) {
            voices_.resize(song.channels.size());
            for (std::size_t i = 0; i < voices_.size(); ++i) voices_[i].codes = channelRows(song, static_cast<int>(i + 1)).codes;
        } else {
            voices_.resize(1);
            voices_[0].codes = channelRows(song, channel).codes;
        }
    } catch (const std::bad_alloc &) {
        return Failure("Out of memory.");
    }
    // Needs at least one voice; five voices get 2400 each.
    amplitude_ = static_cast<std::int16_t>(RENDER_PEAK / static_cast<int>(voices_.size()));

    RowClock whole(song);
    total_ = 0;
    for (std::uint32_t row = 0; row < song.rows; ++row) total_ = whole.nextRowStart();

    clock_ = RowClock(song);
    sample_ = 0;
    row_ = 0;
    rowEnd_ = 0;
    if (song.rows > 0) {
        rowEnd_ = clock_.nextRowStart();
        enterRow();
    }
    return Failure();
}

void MidiRender::enterRow() {
    for (Voice &voice : voices_) {
        const NoteCode code = voice.codes[row_];
        // A held note keeps its noteStart, so its wave runs on unbroken across rows.
        if (code == NOTE_HOLD) continue;
        voice.code = code;
        voice.noteStart = sample_;
        if (code != NOTE_REST) voice.halfPeriodsPerSample = 2.0 * frequencyOfCode(code) / SAMPLE_RATE;
    }
}

std::size_t MidiRender::render(std::int16_t *samples, std::size_t count) {
    std::size_t written = 0;
    while (written < count && sample_ < total_) {
        // Rows that take no sample (a tempo of 0) start and end on one sample.
        while (sample_ >= rowEnd_ && row_ + 1 < song_->rows) {
            ++row_;
            rowEnd_ = clock_.nextRowStart();
            enterRow();
        }
        int value = 0;
        for (const Voice &voice : voices_) {
            if (voice.code <= 0) continue;
            // Counted from the note's start, not accumulated, so piece sizes cannot change the
            // wave; at 440 Hz the sign flips about every 50 samples.
            const auto halfPeriods =
                static_cast<std::uint64_t>(static_cast<double>(sample_ - voice.noteStart) * voice.halfPeriodsPerSample);
            value += halfPeriods % 2 == 0 ? amplitude_ : -amplitude_;
        }
        samples[written++] = static_cast<std::int16_t>(value);
        ++sample_;
    }
    return written;
}

}  // namespace midi
