#include "compositions.hpp"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// A phrase of one channel as (note, rows): a note sounds for its rows, "---" is silence.
using Phrase = std::vector<std::pair<const char *, int>>;

// Lays a phrase into the channel so that a tracker and velmora hear the same thing: a note's
// first row strikes it, the rows after it name the sample again without a period (the note
// goes on), and a silence starts with a volume-zero effect and no sample.
void addPhrase(ModDescription &module, int pattern, int channel, std::uint8_t sample, const Phrase &phrase) {
    int row = 0;
    for (const auto &[note, rows] : phrase) {
        const std::string name = note;
        for (int r = 0; r < rows; ++r, ++row) {
            if (name == "---") {
                if (r == 0) module.cells.push_back({pattern, row, channel, 0, 0, 0xC, 0});
            } else {
                module.cells.push_back({pattern, row, channel, r == 0 ? notePeriod(name) : std::uint16_t(0), sample});
            }
        }
    }
    if (row != 64) throw std::logic_error("a phrase fills 64 rows");
}

// A pseudo-random generator of its own (xorshift, 32 bits), so that a seed gives the same
// module with every compiler and library.
class Dice {
public:
    explicit Dice(std::uint32_t seed) : state_(seed != 0 ? seed : 1) {}

    // 0 to count - 1.
    int below(int count) {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<int>(state_ % static_cast<std::uint32_t>(count));
    }

    template <typename T>
    T pick(const std::vector<T> &choices) {
        return choices[static_cast<std::size_t>(below(static_cast<int>(choices.size())))];
    }

private:
    std::uint32_t state_;
};

// A seven-note scale: semitones above the key note, degree 0 being the key note of octave 0.
struct Scale {
    int key;  // semitone of degree 0: 0 is C-0
    int steps[7];
};

constexpr Scale C_MAJOR = {0, {0, 2, 4, 5, 7, 9, 11}};
constexpr Scale A_MINOR = {9, {0, 2, 3, 5, 7, 8, 10}};

std::string noteName(const Scale &scale, int degree) {
    static const std::string letters = "C-C#D-D#E-F-F#G-G#A-A#B-";
    const int semitone = scale.key + 12 * (degree / 7) + scale.steps[degree % 7];
    if (semitone < 0 || semitone >= 60) throw std::logic_error("a voice stays within the five octaves");
    return letters.substr(static_cast<std::size_t>(2 * (semitone % 12)), 2) + char('0' + semitone / 12);
}

// How one channel plays: a melody that moves mostly by steps within its range of scale
// degrees, on one of its samples.
struct Voice {
    int channel;
    std::vector<std::uint8_t> samples;  // one is chosen for each note
    int lowest, highest;                // scale degrees
    std::vector<int> lengths;           // rows per note or silence, chosen from these
    int silencePercent;                 // events that are silences
    int heldPercent;                    // notes whose later rows hold them; the others end after
                                        // their first row, their later rows empty
};

// Writes one pattern of the voice. degree carries the melody on from the pattern before.
void addMelody(ModDescription &module, int pattern, const Voice &voice, const Scale &scale, Dice &dice,
               int &degree) {
    static const std::vector<int> steps = {-2, -1, -1, 0, 1, 1, 2, -4, 4, 3, -3};
    int row = 0;
    while (row < 64) {
        int rows = dice.pick(voice.lengths);
        if (rows > 64 - row) rows = 64 - row;
        if (dice.below(100) < voice.silencePercent) {
            // A volume-zero effect and no sample, then empty cells.
            module.cells.push_back({pattern, row, voice.channel, 0, 0, 0xC, 0});
        } else {
            degree += dice.pick(steps);
            if (degree < voice.lowest) degree = 2 * voice.lowest - degree;
            if (degree > voice.highest) degree = 2 * voice.highest - degree;
            if (degree < voice.lowest) degree = voice.lowest;  // a range narrower than a leap
            const std::uint8_t sample = dice.pick(voice.samples);
            module.cells.push_back({pattern, row, voice.channel, notePeriod(noteName(scale, degree)), sample});
            if (dice.below(100) < voice.heldPercent) {
                for (int r = 1; r < rows; ++r) module.cells.push_back({pattern, row + r, voice.channel, 0, sample});
            }
        }
        row += rows;
    }
}

// Writes patterns 0 to patterns - 1 of every voice, each voice's melody running on from one
// pattern to the next, from a generator seeded with seed.
void addVoices(ModDescription &module, int patterns, const std::vector<Voice> &voices, const Scale &scale,
               std::uint32_t seed) {
    Dice dice(seed);
    std::vector<int> degrees;
    for (const Voice &voice : voices) degrees.push_back((voice.lowest + voice.highest) / 2);
    for (int pattern = 0; pattern < patterns; ++pattern) {
        for (std::size_t v = 0; v < voices.size(); ++v) addMelody(module, pattern, voices[v], scale, dice, degrees[v]);
    }
}

// The demo's tune, one phrase for each channel of each pattern: the lead on channel 1, the
// bass on channel 2, in the notes of the .mod scale (C-0 is period 1712).
struct DemoPhrase {
    int pattern;
    int channel;
    Phrase phrase;
};

std::vector<DemoPhrase> demoPhrases() {
    return {
        {0, 1, {{"C-2", 4}, {"E-2", 4}, {"G-2", 4}, {"---", 4}, {"A-2", 2}, {"G-2", 2}, {"E-2", 4}, {"D-2", 8},
                {"---", 4}, {"F-2", 4}, {"A-2", 4}, {"C-3", 8}, {"B-2", 2}, {"A-2", 2}, {"G-2", 4}, {"---", 4}}},
        {0, 2, {{"C-1", 8}, {"G-1", 8}, {"A-1", 8}, {"G-1", 8}, {"F-1", 8}, {"A-1", 8}, {"G-1", 8}, {"---", 8}}},
        {1, 1, {{"E-2", 4}, {"F-2", 4}, {"G-2", 8}, {"C-3", 4}, {"B-2", 4}, {"A-2", 8}, {"---", 4}, {"G-2", 2},
                {"A-2", 2}, {"G-2", 4}, {"E-2", 4}, {"D-2", 8}, {"---", 8}}},
        {1, 2, {{"C-1", 8}, {"E-1", 8}, {"F-1", 8}, {"F-1", 8}, {"G-1", 8}, {"G-1", 8}, {"G-1", 8}, {"---", 8}}},
        {2, 1, {{"C-2", 4}, {"E-2", 4}, {"G-2", 4}, {"E-2", 4}, {"D-2", 4}, {"B-1", 4}, {"C-2", 16}, {"---", 24}}},
        {2, 2, {{"C-1", 16}, {"G-1", 16}, {"C-1", 16}, {"---", 16}}},
    };
}

// The XM note of a note of the .mod scale: two octaves up. Period 428 ("C-2") plays a sample
// at 8363 Hz on an NTSC Amiga, the rate of XM's C-4 in a sample without relative note or
// finetune, and libxmp makes note 61 of both.
std::uint8_t xmNoteOfModNote(const std::string &note) {
    return static_cast<std::uint8_t>(xmNote(note.substr(0, 2) + std::to_string(note[2] - '0' + 2)));
}

// The phrase laid out as addPhrase lays it into a .mod: the note struck on its first row, the
// instrument named again on the rows it goes on, a silence begun with a volume-zero effect.
void addXmPhrase(XmDescription &module, int pattern, int channel, std::uint8_t instrument, const Phrase &phrase) {
    int row = 0;
    for (const auto &[note, rows] : phrase) {
        const std::string name = note;
        for (int r = 0; r < rows; ++r, ++row) {
            if (name == "---") {
                if (r == 0) module.cells.push_back({pattern, row, channel, 0, 0, 0, 0xC, 0});
            } else {
                module.cells.push_back({pattern, row, channel, r == 0 ? xmNoteOfModNote(name) : std::uint8_t(0),
                                        instrument});
            }
        }
    }
    if (row != 64) throw std::logic_error("a phrase fills 64 rows");
}

// The XM note of a period of the .mod scale's five octaves (see xmNoteOfModNote).
std::uint8_t xmNoteOfPeriod(std::uint16_t period) {
    static const std::string letters = "C-C#D-D#E-F-F#G-G#A-A#B-";
    for (int semitone = 0; semitone < 60; ++semitone) {
        const std::string name =
            letters.substr(static_cast<std::size_t>(2 * (semitone % 12)), 2) + char('0' + semitone / 12);
        if (notePeriod(name) == period) return xmNoteOfModNote(name);
    }
    throw std::logic_error("a period of the five octaves");
}

XmInstrument squareInstrument(const std::string &name, std::uint8_t volume) {
    XmSample sample;
    sample.name = name;
    sample.length = 32;  // one cycle of the square wave, looped
    sample.loopLength = 32;
    sample.volume = volume;
    XmInstrument instrument;
    instrument.name = name;
    instrument.samples = {sample};
    return instrument;
}

}  // namespace

ModDescription demoModule() {
    ModDescription module;
    module.title = "velmora demo";
    module.samples = {{16, 48, true}, {16, 64, true}};  // lead and bass: a looped square wave
    module.songLength = 4;
    module.order = {0, 1, 0, 2};
    module.sampleData = true;

    const std::uint8_t lead = 1, bass = 2;
    for (const DemoPhrase &part : demoPhrases()) {
        addPhrase(module, part.pattern, part.channel, part.channel == 1 ? lead : bass, part.phrase);
    }
    return module;
}

XmDescription demoXm() {
    XmDescription module;
    module.title = "velmora demo";
    module.channels = 2;
    module.patterns = {{64, true}, {64, true}, {64, true}};
    module.order = {0, 1, 0, 2};
    module.instruments = {squareInstrument("lead", 48), squareInstrument("bass", 64)};

    const std::uint8_t lead = 1, bass = 2;
    for (const DemoPhrase &part : demoPhrases()) {
        addXmPhrase(module, part.pattern, part.channel, part.channel == 1 ? lead : bass, part.phrase);
    }
    return module;
}

ModDescription largestModule() {
    ModDescription module;
    module.tag = "32CH";
    module.channels = 32;
    module.title = "velmora largest";
    module.samples = {{64, 64, true}, {48, 56, true}, {32, 48, true}, {256, 40, false}};
    module.songLength = 128;
    for (int pattern = 0; pattern < 128; ++pattern) module.order.push_back(static_cast<std::uint8_t>(pattern));

    // Four kinds of voice, in turn across the channels: a lead, two inner parts and a bass.
    std::vector<Voice> voices;
    for (int channel = 1; channel <= 32; ++channel) {
        switch ((channel - 1) % 4) {
            case 0: voices.push_back({channel, {1}, 14, 27, {1, 2, 2, 2, 4, 4, 8}, 12, 80}); break;
            case 1: voices.push_back({channel, {2}, 10, 21, {2, 2, 4, 4, 4, 8}, 15, 70}); break;
            case 2: voices.push_back({channel, {3, 4}, 7, 17, {1, 1, 2, 2, 4}, 25, 40}); break;
            default: voices.push_back({channel, {4}, 0, 13, {4, 4, 8, 8, 16}, 10, 90}); break;
        }
    }
    addVoices(module, 128, voices, C_MAJOR, 20240601);
    return module;
}

XmDescription largestXm() {
    const ModDescription mod = largestModule();
    XmDescription module;
    module.title = mod.title;
    module.channels = mod.channels;
    module.order = mod.order;
    module.patterns.assign(128, XmPattern{64, true});
    // Each sample becomes an instrument of one sample, the same length in 8-bit points (two a
    // word) and the same volume, looped as the .mod's.
    for (std::size_t i = 0; i < mod.samples.size(); ++i) {
        const SampleInfo &source = mod.samples[i];
        XmSample sample;
        sample.name = "sample " + std::to_string(i + 1);
        sample.length = 2u * source.lengthWords;
        sample.loopLength = source.looped ? sample.length : 0;
        sample.volume = source.volume;
        XmInstrument instrument;
        instrument.name = sample.name;
        instrument.samples = {sample};
        module.instruments.push_back(instrument);
    }
    // The cells as the .mod has them: a period struck becomes its note two octaves up, the
    // sample number the instrument's, and the volume-zero effect of a silence stays the same
    // effect, C00.
    for (const CellInfo &cell : mod.cells) {
        module.cells.push_back({cell.pattern, cell.row, cell.channel,
                                cell.period != 0 ? xmNoteOfPeriod(cell.period) : std::uint8_t(0), cell.sample, 0,
                                cell.effect, cell.parameter});
    }
    return module;
}

ModDescription typicalModule() {
    ModDescription module;
    module.title = "velmora typical";
    // Lead, counter-melody, bass, and two short percussive sounds that do not loop.
    module.samples = {{32, 64, true}, {32, 44, true}, {64, 56, true}, {400, 64, false}, {200, 48, false}};
    module.sampleData = true;

    // Intro, a verse, a chorus, the verse again, a bridge, the chorus again and an ending:
    // every pattern is used, the verse and the chorus twice.
    const int intro = 0, verse = 4, chorus = 12, bridge = 20, ending = 28;
    auto play = [&module](int first, int count) {
        for (int pattern = first; pattern < first + count; ++pattern) {
            module.order.push_back(static_cast<std::uint8_t>(pattern));
        }
    };
    play(intro, 4);
    play(verse, 8);
    play(chorus, 8);
    play(verse, 8);
    play(bridge, 8);
    play(chorus, 8);
    play(ending, 4);
    module.songLength = static_cast<std::uint8_t>(module.order.size());

    const std::vector<Voice> voices = {
        {1, {1}, 14, 25, {1, 2, 2, 2, 4, 4, 6, 8}, 10, 85},
        {2, {2}, 9, 20, {2, 4, 4, 8, 8}, 20, 75},
        {3, {3}, 2, 12, {2, 4, 4, 8}, 10, 60},
        {4, {4, 5}, 7, 9, {1, 1, 2, 2, 2, 4}, 30, 0},
    };
    addVoices(module, 32, voices, A_MINOR, 1987);
    return module;
}

namespace {

// Notes of a track one after another: MIDI keys (0 for a rest) and their lengths in sixteenth
// notes of 24 ticks, each note held to the next one's start.
void addMelody(MidiTrack &track, int channel, const std::vector<std::pair<int, int>> &notes) {
    std::uint32_t wait = 0;
    for (const auto &[key, sixteenths] : notes) {
        const auto ticks = static_cast<std::uint32_t>(sixteenths * 24);
        if (key == 0) {
            wait += ticks;
            continue;
        }
        track.events.push_back(noteOn(wait, channel, key));
        track.events.push_back(noteOff(ticks, channel, key));
        wait = 0;
    }
    track.events.push_back(endOfTrack(wait));
}

}  // namespace

MidiDescription tuneMidi() {
    MidiDescription file;
    file.tracks.push_back({{trackName(0, "velmora tune"), timeSignature(0, 4, 2), tempo(0, 454545), endOfTrack()}});

    MidiTrack melody{{trackName(0, "Melody"), programChange(0, 1, 73)}};
    addMelody(melody, 1,
              {{76, 4}, {74, 2}, {72, 2}, {74, 4}, {76, 4},   {79, 4}, {76, 4}, {74, 8},
               {72, 4}, {74, 4}, {76, 4}, {79, 4},            {81, 8}, {79, 4}, {0, 4},
               {81, 4}, {79, 2}, {76, 2}, {74, 4}, {72, 4},   {74, 4}, {76, 4}, {72, 8},
               {76, 2}, {77, 2}, {79, 4}, {81, 4}, {83, 4},   {84, 12}, {0, 4}});
    file.tracks.push_back(melody);

    // A bass note and a triad above it for each half bar: C, G, A minor, F, C, G, F then G, C.
    const int chords[16][4] = {
        {36, 48, 52, 55}, {36, 48, 52, 55}, {43, 47, 50, 55}, {43, 47, 50, 55},
        {45, 48, 52, 57}, {45, 48, 52, 57}, {41, 45, 48, 53}, {41, 45, 48, 53},
        {36, 48, 52, 55}, {36, 48, 52, 55}, {43, 47, 50, 55}, {43, 47, 50, 55},
        {41, 45, 48, 53}, {43, 47, 50, 55}, {36, 48, 52, 55}, {36, 48, 52, 55},
    };
    MidiTrack harmony{{trackName(0, "Chords"), programChange(0, 2, 4)}, true};
    std::uint32_t wait = 0;
    for (const auto &chord : chords) {
        for (int key : chord) {
            harmony.events.push_back(noteOn(wait, 2, key, 80));
            wait = 0;
        }
        // Released a sixteenth before the next chord, all four at once (note-ons of velocity 0,
        // so that running status leaves every status byte out).
        harmony.events.push_back(noteOn(7 * 24, 2, chord[0], 0));
        for (int k = 1; k < 4; ++k) harmony.events.push_back(noteOn(0, 2, chord[k], 0));
        wait = 24;
    }
    harmony.events.push_back(endOfTrack(wait));
    file.tracks.push_back(harmony);
    return file;
}
