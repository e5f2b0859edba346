// The summary of a pass as the preview prints it on standard output.
#ifndef VELMORA_PREVIEW_SUMMARY_HPP
#define VELMORA_PREVIEW_SUMMARY_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "preview/run.hpp"

namespace preview {

// Ticks as minutes, seconds and hundredths, "m:ss.hh", rounded to the nearest hundredth.
std::string clockTime(std::uint64_t ticks);

// The timer ticks between game ticks at a speed, as the game clock gives them: "2" or, where
// they vary, "1 or 2".
std::string gameTickLength(int speed);

// The summary of one pass, five lines:
//   Game speed 4: a game tick every 2 timer ticks.
//   Play time: 0:53.17 (968 ticks)
//   #play lines: 27 played, 0 dropped
//   Silent gaps: 0 (0:00.00, 0 ticks)
//   The code does not loop: it ends with #end or its last line.
// The last line, for code that loops: "The code loops (#restart): the preview plays one pass."
// or "... plays 2 passes.", and then the figures above cover all the passes.
std::string summaryText(const Summary &summary);

// The table of --speeds: a heading, one row per summary, then the line about looping.
std::string speedsTable(const std::vector<Summary> &summaries);

}  // namespace preview

#endif
