// Writes the starting corpus of the MIDI reader's fuzz campaign: make_midi_seeds DIRECTORY
// [FILE...]. Each seed is a whole file built with tools/midibuilder, of the kinds the reader's
// tests build: formats 0 and 1, running status, chords and overlapping notes, note-ons of
// velocity 0, notes shorter than a row, tempo, time signature and key signature events,
// program changes, track names, system-exclusive events, chunks of unknown types, a longer
// header, drums, a track that ends early, divisions that are not multiples of 4, and the files
// the reader refuses (format 2, an SMPTE division, no notes, files cut short). Each FILE named
// after the directory is added as it is.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "midibuilder.hpp"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

void write(const fs::path &path, const Bytes &bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// A melody and a chord under it on one channel, with every kind of event around them.
MidiTrack busyTrack(int channel, bool running) {
    MidiTrack track;
    track.runningStatus = running;
    track.events = {
        trackName(0, "busy"), programChange(0, channel, 33), controller(0, channel, 7, 100),
        noteOn(0, channel, 60), noteOn(0, channel, 64), noteOn(0, channel, 67),
        noteOff(48, channel, 67), noteOn(0, channel, 72, 0), noteOn(0, channel, 72),
        pitchBend(10, channel, 9000), noteOff(14, channel, 72), noteOn(0, channel, 60, 0),
        noteOn(0, channel, 64, 0), systemExclusive(5, {0x7E, 0x7F, 0x09, 0x01, 0xF7}),
        noteOn(1, channel, 30), noteOn(2, channel, 100), noteOff(3, channel, 30), noteOff(0, channel, 100),
        endOfTrack(20),
    };
    return track;
}

MidiDescription formatZero() {
    MidiDescription file;
    file.format = 0;
    MidiTrack track = busyTrack(1, false);
    track.events.insert(track.events.begin(), {tempo(0, 400000), timeSignature(0, 3, 2), metaEvent(0, 0x59, {0, 0})});
    file.tracks = {track};
    return file;
}

MidiDescription formatOne() {
    MidiDescription file;
    file.tracks.push_back({{trackName(0, "conductor"), tempo(0, 600000), timeSignature(0, 4, 2), tempo(96, 300000),
                            endOfTrack(0)}});
    file.tracks.push_back(busyTrack(1, true));
    file.tracks.push_back(busyTrack(10, false));
    MidiTrack both = busyTrack(2, true);
    const MidiTrack other = busyTrack(3, true);
    both.events.insert(both.events.end() - 1, other.events.begin(), other.events.end() - 1);
    file.tracks.push_back(both);
    // Ends early, one note held to its end.
    file.tracks.push_back({{noteOn(0, 4, 50), endOfTrack(10)}});
    return file;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_midi_seeds DIRECTORY [FILE...]\n");
        return 2;
    }
    try {
        const fs::path directory = argv[1];
        fs::create_directories(directory);
        int count = 0;
        auto add = [&](const std::string &name, const Bytes &bytes) {
            write(directory / (name + ".mid"), bytes);
            ++count;
        };

        add("format0", buildMidi(formatZero()));
        const Bytes one = buildMidi(formatOne());
        add("format1", one);
        for (std::uint16_t division : {std::uint16_t{1}, std::uint16_t{6}, std::uint16_t{10}, std::uint16_t{24}}) {
            MidiDescription file = formatOne();
            file.division = division;
            add("division" + std::to_string(division), buildMidi(file));
        }
        MidiDescription odd = formatOne();
        odd.headerExtra = {1, 2, 3};
        odd.chunksBeforeTracks = {{"XFIH", {1, 2, 3, 4}}, {"MTrX", {}}};
        odd.tracks.push_back({{noteOn(0, 1, 60), noteOff(96, 1, 60)}});  // no end of track
        add("unusual-chunks", buildMidi(odd));
        MidiDescription extraTracks = formatOne();
        extraTracks.trackCount = 2;
        add("fewer-counted", buildMidi(extraTracks));
        MidiDescription two = formatOne();
        two.format = 2;
        add("format2", buildMidi(two));
        MidiDescription smpte = formatOne();
        smpte.division = 0xE728;  // -25 frames per second, 40 ticks a frame
        add("smpte", buildMidi(smpte));
        MidiDescription silent;
        silent.tracks.push_back({{trackName(0, "nothing"), tempo(0, 500000), endOfTrack(0)}});
        add("no-notes", buildMidi(silent));
        MidiDescription many;
        for (int t = 0; t < 5; ++t) {
            MidiTrack track;
            track.runningStatus = true;
            for (int c = 1; c <= 16; ++c) track.events.push_back(noteOn(static_cast<std::uint32_t>(c), c, 40 + c));
            many.tracks.push_back(track);
        }
        add("many-channels", buildMidi(many));
        MidiDescription longSong;
        longSong.tracks.push_back({{noteOn(0, 1, 60), noteOff(16383 * 24, 1, 60), endOfTrack(0)}});
        add("longest", buildMidi(longSong));
        for (std::size_t cut : {std::size_t{10}, std::size_t{20}, std::size_t{30}, one.size() - 1}) {
            add("cut" + std::to_string(cut), Bytes(one.begin(), one.begin() + static_cast<std::ptrdiff_t>(cut)));
        }
        for (int i = 2; i < argc; ++i) {
            std::ifstream in(argv[i], std::ios::binary);
            add("example" + std::to_string(i - 1), Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        }
        std::printf("%d seeds in %s\n", count, directory.c_str());
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "make_midi_seeds: %s\n", failure.what());
        return 1;
    }
    return 0;
}
