/*
 * Assembles a MIDI file in memory from events that hold their own encoded bytes. The event
 * functions check channels and data bytes as they build, and trackBytes later strings the events
 * together, each behind its variable-length delta time. buildMidi then writes the header chunk,
 * the extra chunks and one chunk per track through putChunk. The fixed-size numbers of the chunks
 * are big-endian.
 */
#include "midibuilder.hpp"

#include <stdexcept>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Refuses a value over 127 instead of masking it, because a byte with bit 7 set would read as a
// status byte.
std::uint8_t dataByte(int value) {
    if (value < 0 || value > 0x7F) throw std::invalid_argument("a MIDI data byte is 0 to 127");
    return static_cast<std::uint8_t>(value);
}

// The kind fills the high four bits and the channel, lowered by one, the low four: 0x9 on channel
// 10 gives 0x99.
std::uint8_t statusByte(int kind, int channel) {
    if (channel < 1 || channel > 16) throw std::invalid_argument("a MIDI channel is 1 to 16");
    return static_cast<std::uint8_t>(kind << 4 | (channel - 1));
}

void put32(Bytes &out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void put16(Bytes &out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

// The length counts the contents alone, not the 8 bytes of type and length before them.
void putChunk(Bytes &out, const std::string &type, const Bytes &bytes) {
    if (type.size() != 4) throw std::invalid_argument("a chunk type is 4 characters");
    out.insert(out.end(), type.begin(), type.end());
    put32(out, static_cast<std::uint32_t>(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

Bytes trackBytes(const MidiTrack &track) {
    Bytes out;
    // No status byte is 0, so the first channel event of a track keeps its status byte.
    std::uint8_t running = 0;
    for (const MidiEvent &event : track.events) {
        const Bytes delta = variableLength(event.delta);
        out.insert(out.end(), delta.begin(), delta.end());
        auto from = event.bytes.begin();
        if (!event.bytes.empty()) {
            const std::uint8_t status = event.bytes[0];
            if (status >= 0x80 && status < 0xF0) {
                // After a note on for channel 1 (0x90), a second one is stored as delta, key and
                // velocity alone.
                if (track.runningStatus && status == running) ++from;
                running = status;
            } else if (status >= 0xF0) {
                // Meta and system-exclusive events cancel running status, so the next channel
                // event must carry its status byte again.
                running = 0;
            }
        }
        out.insert(out.end(), from, event.bytes.end());
    }
    return out;
}

}  // namespace

std::vector<std::uint8_t> variableLength(std::uint32_t value) {
    if (value >= 1u << 28) throw std::invalid_argument("a variable-length quantity is below 2^28");
    // Works from the low end: the last byte is made first and higher groups go in front of it. 200
    // gives 0x48 and leaves 1, which becomes 0x81, so the result is 0x81 0x48. 0 still gives one
    // byte.
    Bytes out{static_cast<std::uint8_t>(value & 0x7F)};
    while ((value >>= 7) != 0) out.insert(out.begin(), static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
    return out;
}

MidiEvent noteOn(std::uint32_t delta, int channel, int key, int velocity) {
    return {delta, {statusByte(0x9, channel), dataByte(key), dataByte(velocity)}};
}

MidiEvent noteOff(std::uint32_t delta, int channel, int key, int velocity) {
    return {delta, {statusByte(0x8, channel), dataByte(key), dataByte(velocity)}};
}

MidiEvent programChange(std::uint32_t delta, int channel, int program) {
    return {delta, {statusByte(0xC, channel), dataByte(program)}};
}

MidiEvent controller(std::uint32_t delta, int channel, int number, int value) {
    return {delta, {statusByte(0xB, channel), dataByte(number), dataByte(value)}};
}

MidiEvent pitchBend(std::uint32_t delta, int channel, int value) {
    // The low 7 bits go first: the centre, 8192, becomes 0 and 64. 16384 would make the second
    // byte 128, which dataByte refuses.
    return {delta, {statusByte(0xE, channel), dataByte(value & 0x7F), dataByte(value >> 7)}};
}

MidiEvent metaEvent(std::uint32_t delta, int type, const std::vector<std::uint8_t> &data) {
    MidiEvent event{delta, {0xFF, dataByte(type)}};
    const Bytes length = variableLength(static_cast<std::uint32_t>(data.size()));
    event.bytes.insert(event.bytes.end(), length.begin(), length.end());
    event.bytes.insert(event.bytes.end(), data.begin(), data.end());
    return event;
}

MidiEvent trackName(std::uint32_t delta, const std::string &name) {
    return metaEvent(delta, 0x03, Bytes(name.begin(), name.end()));
}

MidiEvent tempo(std::uint32_t delta, std::uint32_t microsecondsPerQuarter) {
    // The field has a fixed 24 bits: 500000, which is 120 quarter notes a minute, becomes 0x07
    // 0xA1 0x20.
    if (microsecondsPerQuarter >= 1u << 24) throw std::invalid_argument("a tempo is 3 bytes");
    return metaEvent(delta, 0x51,
                     {static_cast<std::uint8_t>(microsecondsPerQuarter >> 16),
                      static_cast<std::uint8_t>(microsecondsPerQuarter >> 8),
                      static_cast<std::uint8_t>(microsecondsPerQuarter)});
}

MidiEvent timeSignature(std::uint32_t delta, int numerator, int denominatorPower, int clocks, int thirtySeconds) {
    return metaEvent(delta, 0x58, {dataByte(numerator), dataByte(denominatorPower), dataByte(clocks), dataByte(thirtySeconds)});
}

MidiEvent endOfTrack(std::uint32_t delta) { return metaEvent(delta, 0x2F, {}); }

MidiEvent systemExclusive(std::uint32_t delta, const std::vector<std::uint8_t> &data) {
    MidiEvent event{delta, {0xF0}};
    const Bytes length = variableLength(static_cast<std::uint32_t>(data.size()));
    event.bytes.insert(event.bytes.end(), length.begin(), length.end());
    event.bytes.insert(event.bytes.end(), data.begin(), data.end());
    return event;
}

std::vector<std::uint8_t> buildMidi(const MidiDescription &description) {
    Bytes header;
    put16(header, description.format);
    // A count of 0 or more is written even where it disagrees with the tracks that follow.
    put16(header, description.trackCount < 0 ? static_cast<std::uint32_t>(description.tracks.size())
                                             : static_cast<std::uint32_t>(description.trackCount));
    put16(header, description.division);
    header.insert(header.end(), description.headerExtra.begin(), description.headerExtra.end());

    Bytes out;
    putChunk(out, "MThd", header);
    for (const MidiChunk &chunk : description.chunksBeforeTracks) putChunk(out, chunk.type, chunk.bytes);
    for (const MidiTrack &track : description.tracks) putChunk(out, "MTrk", trackBytes(track));
    return out;
}
