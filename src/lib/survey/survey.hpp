// What each channel of a module holds, worked out from what velmora reads of it and from the
// code velmora would write for it.
#ifndef VELMORA_SURVEY_SURVEY_HPP
#define VELMORA_SURVEY_SURVEY_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "lib/mod/modfile.hpp"

namespace survey {

// How often a channel plays a sample.
struct SampleUse {
    int sample;  // 1 to 31
    int notes;
};

struct ChannelSurvey {
    int channel = 0;       // counting from 1
    int notes = 0;         // cells of the song, as played, that start a note
    int lowest = 0;        // note codes 1 to 60 of the lowest and highest note; 0 without notes
    int highest = 0;
    int tooHigh = 0;       // notes above velmora's five octaves, played as its highest b
    int tooLow = 0;        // notes below them, played as its lowest c
    std::vector<SampleUse> samples;      // the samples of its notes, most used first
    std::uint32_t codeBytes = 0;         // the code `velmora -c N` writes, line ends one byte each
    std::uint64_t codeTicks = 0;         // what its #play events add up to, in ZZT's timer ticks
    std::vector<NoteCode> notesPlayed;   // one code per row of the song as played, for the roll
    std::vector<bool> movedPlayed;       // per row: a note outside velmora's octaves
};

struct SongSurvey {
    std::string title;                  // shown safely (see shownText)
    int channels = 0;
    int songLength = 0;                 // order positions played
    int patterns = 0;                   // patterns of the song
    std::vector<std::string> sampleNames;  // by sample number 0 to 31, shown safely
    std::vector<ChannelSurvey> channelSurveys;
    std::vector<int> positionPatterns;  // the pattern of each order position
};

// The bytes of a name up to its first zero byte, trailing spaces dropped, with a backslash, a
// double quote and every byte outside printable ASCII written as \xNN: a terminal shows it as
// it is, whatever the tracker stored.
std::string shownText(const char *bytes, std::size_t size);

// A note code as ZZT counts notes: the letter as #play writes it and the octave, 1 to 6, in
// which ZZT plays it (3, the octave every #play line starts in, holds velmora's middle c,
// code 25): "c3", "f#5".
std::string noteName(int code);

// The boundaries of velmora's five octaves, in periods: notes whose nearest semitone lies
// outside them. The period table carried one semitone past each end gives 1814 below the
// lowest c (1712) and 54 above the highest b (57); the boundaries are the integer parts of
// the means, a period on one taking the higher pitch, as velmora's quantiser does.
constexpr std::uint16_t TOO_LOW_ABOVE = 1763;  // (1712 + 1814) / 2
constexpr std::uint16_t TOO_HIGH_FROM = 55;    // (57 + 54) / 2, rounded down

// Surveys every channel, names taken from the title and the instrument names of names. Converts
// each channel as `velmora -c N` does, through velmora's own converter and writer.
SongSurvey surveySong(const Mod &mod, const Song &names, const ModCells &cells);

// The table the program prints.
std::string surveyTable(const SongSurvey &song);

}  // namespace survey

#endif
