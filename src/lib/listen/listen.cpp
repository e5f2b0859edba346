#include "lib/listen/listen.hpp"

#include <xmp.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "lib/input/module.hpp"
#include "lib/midi/midifile.hpp"
#include "lib/midi/midirender.hpp"
#include "lib/mod/xmpfile.hpp"

namespace listening {

namespace {

constexpr int FORMAT = XMP_FORMAT_MONO;  // signed 16-bit samples, one channel

// The message for what xmp_load_module returned for the file at path: a file of a format libxmp
// knows fails as velmora's reading of it does.
Failure loadFailure(int status, const char *path) {
    if (-status == XMP_ERROR_SYSTEM) return Failure("Could not open file.");
    const std::string format = xmpFormat(path);
    if (format.empty()) return Failure("libxmp does not know this file as a module.");
    return damagedModule(format);
}

}  // namespace

struct ModuleSound::State {
    // A MIDI file, which libxmp does not play: its channels as velmora reads them.
    bool midi = false;
    midi::MidiSong song;
    midi::MidiRender render;

    xmp_context context = nullptr;
    bool loaded = false;
    int channel = EVERY_CHANNEL;
    std::uint64_t samples = 0;

    ~State() {
        if (context == nullptr) return;
        xmp_end_player(context);
        if (loaded) xmp_release_module(context);
        xmp_free_context(context);
    }

    // Starts the song from its first row, every channel but the chosen one muted.
    Failure start() {
        if (xmp_start_player(context, static_cast<int>(preview::SAMPLE_RATE), FORMAT) != 0) {
            return Failure("Out of memory.");
        }
        if (channel != EVERY_CHANNEL) {
            xmp_module_info info;
            xmp_get_module_info(context, &info);
            for (int other = 0; other < info.mod->chn; ++other) xmp_channel_mute(context, other, other + 1 == channel ? 0 : 1);
        }
        return Failure();
    }

    // The next tick of the song once through, its samples in frame; false at the song's end:
    // the player has nothing more to play, or has come back to a row it played.
    bool nextTick(xmp_frame_info &frame) {
        if (xmp_play_frame(context) != 0) return false;
        xmp_get_frame_info(context, &frame);
        return frame.loop_count == 0;
    }
};

ModuleSound::ModuleSound() : state(new State) {}

ModuleSound::~ModuleSound() = default;

Failure ModuleSound::open(const char *path, int channel, std::uint64_t sampleLimit) {
    if (startsAsMidi(path)) {
        if (Failure failure = readMidiSong(path, state->song)) return failure;
        if (channel > static_cast<int>(state->song.channels.size())) return Failure("Specified channel does not exist.");
        state->midi = true;
        state->channel = channel;
        if (Failure failure = state->render.start(state->song, channel)) return failure;
        state->samples = std::min(state->render.totalSamples(), std::min(sampleLimit, preview::WAV_SAMPLE_LIMIT + 1));
        return preview::checkWavSamples(state->samples);
    }
    state->context = xmp_create_context();
    if (state->context == nullptr) return Failure("Out of memory.");
    const int loaded = xmp_load_module(state->context, path);
    if (loaded != 0) return loadFailure(loaded, path);
    state->loaded = true;

    xmp_module_info info;
    xmp_get_module_info(state->context, &info);
    if (channel > info.mod->chn) return Failure("Specified channel does not exist.");
    state->channel = channel;

    // Counted up to one sample past what a WAV file holds, which is enough to refuse it.
    const std::uint64_t limit = std::min(sampleLimit, preview::WAV_SAMPLE_LIMIT + 1);
    if (Failure failure = state->start()) return failure;
    std::uint64_t samples = 0;
    xmp_frame_info frame;
    while (samples < limit && state->nextTick(frame)) samples += static_cast<std::uint64_t>(frame.buffer_size) / 2;
    state->samples = std::min(samples, limit);
    return preview::checkWavSamples(state->samples);
}

std::uint64_t ModuleSound::sampleCount() const { return state->samples; }

Failure ModuleSound::writeWav(preview::ByteOutput &out) {
    if (state->midi) {
        if (Failure failure = state->render.start(state->song, state->channel)) return failure;
        preview::WavWriter writer(out, static_cast<std::uint32_t>(state->samples));
        std::int16_t piece[4096];
        for (std::uint64_t left = state->samples; left > 0;) {
            const std::size_t made = state->render.render(piece, static_cast<std::size_t>(std::min<std::uint64_t>(left, 4096)));
            if (made == 0) return Failure("The MIDI file played differently the second time.");
            writer.write(piece, made);
            left -= made;
        }
        return Failure();
    }
    if (Failure failure = state->start()) return failure;
    preview::WavWriter writer(out, static_cast<std::uint32_t>(state->samples));
    std::uint64_t left = state->samples;
    xmp_frame_info frame;
    while (left > 0 && state->nextTick(frame)) {
        const std::uint64_t tick = static_cast<std::uint64_t>(frame.buffer_size) / 2;
        const auto count = static_cast<std::size_t>(std::min(tick, left));
        writer.write(static_cast<const std::int16_t *>(frame.buffer), count);
        left -= count;
    }
    if (left > 0) return Failure("libxmp played the module differently the second time.");
    return Failure();
}

}  // namespace listening
