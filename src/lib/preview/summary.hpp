// The summary of a code's passes as the preview prints it on standard output.
#ifndef VELMORA_PREVIEW_SUMMARY_HPP
#define VELMORA_PREVIEW_SUMMARY_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "lib/zzt/gameclock.hpp"
#include "lib/zzt/gamepass.hpp"
#include "lib/zzt/startranges.hpp"

namespace preview {

// The preview shows times as the ZZT library writes them.
using zzt::clockTime;

// The timer ticks between game ticks at a speed, as the game clock gives them: "2" or, where
// they vary, "1 or 2".
std::string gameTickLength(int speed);

// A figure over the starts: "6" when it is the same for all, "22–23" (an en dash) when not.
std::string countRange(const zzt::Range &range);
// The same for times: "0:28.18" or "0:28.18–0:28.40".
std::string timeRange(const zzt::Range &range);

// The summary over every start, seven lines:
//   Game speed 4: a game tick every 2 timer ticks.
//   Over the 100 start values of ZZT's tick counter:
//   Play time: 0:28.18–0:28.40 (513–517 ticks)
//   #play lines: 26 played, 0 dropped
//   Silent gaps: 0 (0:00.00, 0 ticks)
//   Every start sounds the same (only the wait before the first note varies).
//   The code does not loop: it ends with #end or its last line.
// The loop line, for code that loops: "The code loops (#restart): the preview plays one
// pass." or "... plays 2 passes.", and then the figures above cover all the passes. And,
// when played is given, an eighth line on that one pass (the WAV's and the roll's):
//   At start value 0: 0:28.18 (513 ticks), 26 played, 0 dropped, 0 gaps (0:00.00).
std::string summaryText(const zzt::Ranges &ranges, const zzt::Summary *played = nullptr, int startValue = 0);

// The table of --speeds: a heading, one row per speed, the line on how the start changes
// the sound, and the line about looping.
std::string speedsTable(const std::vector<zzt::Ranges> &speeds);

}  // namespace preview

#endif
