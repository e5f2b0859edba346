// Builds Standard MIDI Files from a short description, for the tests, the fuzz seeds and the
// example tune: tracks of events with their delta times, in the file's own bytes.
#ifndef VELMORA_MIDIBUILDER_HPP
#define VELMORA_MIDIBUILDER_HPP

#include <cstdint>
#include <string>
#include <vector>

// One event of a track: its delta time and its bytes after it, as stored (a channel event with
// its status byte, which the builder leaves out under running status).
struct MidiEvent {
    std::uint32_t delta = 0;          // ticks since the event before in the track, below 2^28
    std::vector<std::uint8_t> bytes;
};

// Channels count from 1 (MIDI channel 10 is General MIDI's percussion).
MidiEvent noteOn(std::uint32_t delta, int channel, int key, int velocity = 100);
MidiEvent noteOff(std::uint32_t delta, int channel, int key, int velocity = 64);
MidiEvent programChange(std::uint32_t delta, int channel, int program);
MidiEvent controller(std::uint32_t delta, int channel, int number, int value);
MidiEvent pitchBend(std::uint32_t delta, int channel, int value);  // 0 to 16383, 8192 the centre
MidiEvent metaEvent(std::uint32_t delta, int type, const std::vector<std::uint8_t> &data);
MidiEvent trackName(std::uint32_t delta, const std::string &name);
MidiEvent tempo(std::uint32_t delta, std::uint32_t microsecondsPerQuarter);
// numerator, the denominator as a power of two, MIDI clocks per metronome click, 32nd notes
// per quarter note.
MidiEvent timeSignature(std::uint32_t delta, int numerator, int denominatorPower, int clocks = 24, int thirtySeconds = 8);
MidiEvent endOfTrack(std::uint32_t delta = 0);
// A system-exclusive event: 0xF0, the length, then data (which ends with 0xF7 in a whole message).
MidiEvent systemExclusive(std::uint32_t delta, const std::vector<std::uint8_t> &data);

struct MidiTrack {
    std::vector<MidiEvent> events;  // written as given: give the end of track where one is wanted
    bool runningStatus = false;     // leave out a channel event's status byte where it repeats the
                                    // last one, no meta or system-exclusive event between them
};

struct MidiChunk {
    std::string type;  // 4 characters
    std::vector<std::uint8_t> bytes;
};

struct MidiDescription {
    std::uint16_t format = 1;
    std::uint16_t division = 96;            // ticks per quarter note, or an SMPTE division (bit 15)
    int trackCount = -1;                    // stored in the header; -1: tracks.size()
    std::vector<std::uint8_t> headerExtra;  // bytes after the header's 6, counted in its length
    std::vector<MidiChunk> chunksBeforeTracks;  // written between the header and the first MTrk
    std::vector<MidiTrack> tracks;          // an MTrk chunk each
};

// A variable-length quantity: 7 bits a byte, most significant first, bit 7 set on all but the last.
std::vector<std::uint8_t> variableLength(std::uint32_t value);

std::vector<std::uint8_t> buildMidi(const MidiDescription &description);

#endif
