#include "compositions.hpp"

#include <stdexcept>
#include <utility>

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

}  // namespace

ModDescription demoModule() {
    ModDescription module;
    module.title = "velmora demo";
    module.samples = {{16, 48, true}, {16, 64, true}};  // lead and bass: a looped square wave
    module.songLength = 4;
    module.order = {0, 1, 0, 2};
    module.sampleData = true;

    const std::uint8_t lead = 1, bass = 2;
    addPhrase(module, 0, 1, lead,
              {{"C-2", 4}, {"E-2", 4}, {"G-2", 4}, {"---", 4}, {"A-2", 2}, {"G-2", 2}, {"E-2", 4}, {"D-2", 8},
               {"---", 4}, {"F-2", 4}, {"A-2", 4}, {"C-3", 8}, {"B-2", 2}, {"A-2", 2}, {"G-2", 4}, {"---", 4}});
    addPhrase(module, 0, 2, bass,
              {{"C-1", 8}, {"G-1", 8}, {"A-1", 8}, {"G-1", 8}, {"F-1", 8}, {"A-1", 8}, {"G-1", 8}, {"---", 8}});
    addPhrase(module, 1, 1, lead,
              {{"E-2", 4}, {"F-2", 4}, {"G-2", 8}, {"C-3", 4}, {"B-2", 4}, {"A-2", 8}, {"---", 4}, {"G-2", 2},
               {"A-2", 2}, {"G-2", 4}, {"E-2", 4}, {"D-2", 8}, {"---", 8}});
    addPhrase(module, 1, 2, bass,
              {{"C-1", 8}, {"E-1", 8}, {"F-1", 8}, {"F-1", 8}, {"G-1", 8}, {"G-1", 8}, {"G-1", 8}, {"---", 8}});
    addPhrase(module, 2, 1, lead,
              {{"C-2", 4}, {"E-2", 4}, {"G-2", 4}, {"E-2", 4}, {"D-2", 4}, {"B-1", 4}, {"C-2", 16}, {"---", 24}});
    addPhrase(module, 2, 2, bass, {{"C-1", 16}, {"G-1", 16}, {"C-1", 16}, {"---", 16}});
    return module;
}
