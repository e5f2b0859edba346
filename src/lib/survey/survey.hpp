// What each channel of a module holds, worked out from what velmora reads of it and from the
// code velmora would write for it.
#ifndef VELMORA_SURVEY_SURVEY_HPP
#define VELMORA_SURVEY_SURVEY_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "lib/mod/song.hpp"

namespace survey {

// How often a channel plays an instrument (a .mod's sample).
struct SampleUse {
    int sample;  // the instrument's number, from 1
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
    // What the file says the channel is, where it says (a MIDI file: its track's name, shown
    // safely, and its program's name or "drums"); both empty for a module.
    std::string name;
    std::string instrument;
};

struct SongSurvey {
    std::string title;                  // shown safely (see shownText)
    std::string format;                 // libxmp's name of the format, shown safely; empty for a .mod
    int channels = 0;
    int songLength = 0;                 // order positions played
    int patterns = 0;                   // patterns of the song
    std::vector<std::string> sampleNames;  // by instrument number from 0, shown safely
    std::vector<ChannelSurvey> channelSurveys;
    std::vector<int> positionPatterns;  // the pattern of each order position
    std::vector<int> positionRows;      // the rows of each order position
    bool namedChannels = false;         // the channels have names (a MIDI file's) instead of samples
};

// The bytes of a name up to its first zero byte, trailing spaces dropped, with a backslash, a
// double quote and every byte outside printable ASCII written as \xNN: a terminal shows it as
// it is, whatever the tracker stored.
std::string shownText(const char *bytes, std::size_t size);

// A note code as ZZT counts notes: the letter as #play writes it and the octave, 1 to 6, in
// which ZZT plays it (3, the octave every #play line starts in, holds velmora's middle c,
// code 25): "c3", "f#5".
std::string noteName(int code);

// Surveys every channel of song, which holds them all with their rows' sources, names taken from
// its title and instrument names. Converts each channel as `velmora -c N` does, through
// velmora's own converter and writer.
SongSurvey surveySong(const Song &song);

// The rows of the song as played, every position's.
int songRows(const SongSurvey &song);

// The table the program prints.
std::string surveyTable(const SongSurvey &song);

}  // namespace survey

#endif
