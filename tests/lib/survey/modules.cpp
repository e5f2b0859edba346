/*
 * Builds module descriptions in memory, each cell given as pattern, row, channel, period and
 * sample, for tests that check results against figures worked out by hand.
 */
#include "lib/survey/modules.hpp"

ModDescription surveyedModule() {
    ModDescription module;
    module.title = "Song\x7f\"1\"";
    // The third sample's 0 makes it the silent one, so channel 3's c on row 0 counts as no note.
    module.samples = {{100, 64}, {100, 64}, {100, 0}};
    module.sampleNames = {"lead", std::string("b\xe4ss\x01  ", 7), "mute"};
    module.songLength = 3;
    module.order = {0, 1, 0};
    module.cells = {
        {0, 0, 1, notePeriod("C-2"), 1}, {0, 4, 1, notePeriod("E-2"), 1}, {0, 8, 1, notePeriod("G-2"), 2},
        {1, 0, 1, notePeriod("C-3"), 1},
        {0, 0, 2, 1800, 1}, {0, 1, 2, 1763, 1}, {0, 2, 2, 55, 2}, {0, 3, 2, 56, 2}, {0, 4, 2, 4000, 1},
        {0, 0, 3, notePeriod("C-2"), 3}, {0, 1, 3, notePeriod("D-2"), 0},
    };
    return module;
}

ModDescription rolledModule(int positions) {
    ModDescription module;
    module.samples = {{100, 64}};
    // Matches the length of the order only up to 255 positions: 256 would be stored as 0.
    module.songLength = static_cast<std::uint8_t>(positions);
    module.order.assign(static_cast<std::size_t>(positions), 0);
    module.cells = {
        {0, 0, 1, notePeriod("C-2"), 1}, {0, 4, 1, notePeriod("B-2"), 1}, {0, 5, 1, 0, 1}, {0, 6, 1, 0, 1},
        {0, 0, 2, 4000, 1},
    };
    return module;
}
