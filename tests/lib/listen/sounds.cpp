/*
 * Two builders return module descriptions for tests to turn into files, and a renderer plays such
 * a file through libxmp into one vector of samples. The renderer takes its context through load,
 * start, frames, end, release and free, in that order. A failed load or start gives an empty
 * vector.
 */
#include "lib/listen/sounds.hpp"

#include <xmp.h>

#include <algorithm>

ModDescription twoVoices() {
    ModDescription module;
    module.samples = {{100, 64, true}};
    module.order = {0};
    module.sampleData = true;
    module.cells = {
        {0, 0, 1, notePeriod("C-2"), 1}, {0, 16, 1, notePeriod("E-2"), 1}, {0, 32, 1, notePeriod("G-2"), 1},
        {0, 8, 2, notePeriod("C-1"), 1}, {0, 40, 2, notePeriod("D-1"), 1},
    };
    return module;
}

ModDescription longSong(int positions, bool rowDelays) {
    ModDescription module;
    module.samples = {{100, 64, true}};
    module.sampleData = true;
    module.songLength = static_cast<std::uint8_t>(positions);
    module.order.assign(static_cast<std::size_t>(positions), 0);
    // A cell carries one effect, so speed and tempo take two channels of row 0: F values below
    // 0x20 set ticks a row, from 0x20 up the BPM.
    module.cells = {{0, 0, 1, 0, 0, 0xF, 0x1F}, {0, 0, 2, 0, 0, 0xF, 0x20}, {0, 0, 3, notePeriod("C-2"), 1}};
    for (int row = 0; rowDelays && row < 64; ++row) module.cells.push_back({0, row, 4, 0, 0, 0xE, 0xEF});
    return module;
}

std::vector<std::int16_t> libxmpRendering(const std::string &path, int alone, std::size_t limit) {
    std::vector<std::int16_t> samples;
    xmp_context context = xmp_create_context();
    if (xmp_load_module(context, path.c_str()) != 0) {
        xmp_free_context(context);
        return samples;
    }
    if (xmp_start_player(context, 44100, XMP_FORMAT_MONO) == 0) {
        xmp_module_info info;
        xmp_get_module_info(context, &info);
        if (alone != 0) {
            // Muting needs a started player. An alone above the channel count mutes everything.
            for (int channel = 1; channel <= info.mod->chn; ++channel) {
                xmp_channel_mute(context, channel - 1, channel == alone ? 0 : 1);
            }
        }
        xmp_frame_info frame;
        while (samples.size() < limit && xmp_play_frame(context) == 0) {
            xmp_get_frame_info(context, &frame);
            // Tested before the copy, so the first tick of the repeat is left out.
            if (frame.loop_count > 0) break;
            const auto *tick = static_cast<const std::int16_t *>(frame.buffer);
            // buffer_size counts bytes, two a sample. The last tick is cut to fit: with limit
            // 1000, 882 samples and then 118.
            const std::size_t count = std::min(std::size_t(frame.buffer_size) / 2, limit - samples.size());
            samples.insert(samples.end(), tick, tick + count);
        }
        xmp_end_player(context);
    }
    // Also reached when the player did not start, as the module is loaded by then.
    xmp_release_module(context);
    xmp_free_context(context);
    return samples;
}
