/*
 * Turns the figures of finished runs into text, either a paragraph for one speed or a table with
 * one row per speed. Both share the time format, the measured length of a game tick and the
 * closing sentence about looping. Nothing is kept between calls; the game tick length is measured
 * anew on a clock of its own.
 */
#include "preview/summary.hpp"

#include <algorithm>
#include <cstdio>

#include "zzt/gameclock.hpp"
#include "zzt/playcode.hpp"

namespace preview {

namespace {

std::string loopLine(const Summary &summary) {
    if (!summary.loops) return "The code does not loop: it ends with #end or its last line.\n";
    return summary.passes == 1 ? "The code loops (#restart): the preview plays one pass.\n"
                               : "The code loops (#restart): the preview plays " + std::to_string(summary.passes) +
                                     " passes.\n";
}

std::string count(std::uint64_t value) { return std::to_string(value); }

}  // namespace

std::string clockTime(std::uint64_t ticks) {
    // Hundredths of a second, rounded: ticks * 65536 * 100 / 1193182, split so that it never
    // overflows.
    const std::uint64_t scale = zzt::TICK_CLOCKS * 100;
    // PIT_CLOCK ticks make exactly scale hundredths, so the whole part needs no rounding. The
    // remainder stays below PIT_CLOCK, which keeps its product small, and half the divisor is
    // added to round it: 18 ticks give (117964800 + 596591) / 1193182 = 99, printed as 0:00.99.
    const std::uint64_t whole = ticks / zzt::PIT_CLOCK;
    const std::uint64_t part = ticks % zzt::PIT_CLOCK;
    const std::uint64_t hundredths = whole * scale + (part * scale + zzt::PIT_CLOCK / 2) / zzt::PIT_CLOCK;
    using Count = unsigned long long;
    // The casts match %llu, since std::uint64_t may be a different type of the same size.
    const auto minutes = static_cast<Count>(hundredths / 6000);
    const auto seconds = static_cast<Count>(hundredths / 100 % 60);
    const auto rest = static_cast<Count>(hundredths % 100);
    char text[64];
    if (minutes < 60) {
        std::snprintf(text, sizeof text, "%llu:%02llu.%02llu", minutes, seconds, rest);
    } else {
        // From one hour on the minutes are split again and padded: 75 minutes print as 1:15:00.00.
        std::snprintf(text, sizeof text, "%llu:%02llu:%02llu.%02llu", minutes / 60, minutes % 60, seconds, rest);
    }
    return text;
}

std::string gameTickLength(int speed) {
    // Every pattern of 5- and 6-hundredth steps of the DOS clock shows up well within the
    // first few hundred game ticks.
    zzt::GameClock clock(speed);
    std::uint64_t shortest = ~std::uint64_t(0);
    std::uint64_t longest = 0;
    std::uint64_t last = 0;
    // The clock is asked from tick 0 upwards, as runPass does. The answer is not needed here,
    // because last already holds 0 and the first distance is measured from there.
    clock.gameTickBegins(0);
    for (std::uint64_t tick = 1; tick < 2000; ++tick) {
        if (!clock.gameTickBegins(tick)) continue;
        shortest = std::min(shortest, tick - last);
        longest = std::max(longest, tick - last);
        last = tick;
    }
    // Two numbers are the extremes met, so a length between them would not show.
    return shortest == longest ? count(shortest) : count(shortest) + " or " + count(longest);
}

std::string summaryText(const Summary &summary) {
    const std::string length = gameTickLength(summary.speed);
    std::string text = "Game speed " + std::to_string(summary.speed) + ": a game tick every " + length +
                       (length == "1" ? " timer tick.\n" : " timer ticks.\n");
    text += "Play time: " + clockTime(summary.ticks) + " (" + count(summary.ticks) + " ticks)\n";
    text += "#play lines: " + count(summary.linesPlayed) + " played, " + count(summary.linesDropped) + " dropped\n";
    text += "Silent gaps: " + count(summary.gaps) + " (" + clockTime(summary.gapTicks) + ", " +
            count(summary.gapTicks) + " ticks)\n";
    return text + loopLine(summary);
}

std::string speedsTable(const std::vector<Summary> &summaries) {
    std::string text = "speed  timer ticks per game tick  play time (ticks)       played  dropped   gaps  gap time (ticks)\n";
    for (const Summary &summary : summaries) {
        const std::string playTime = clockTime(summary.ticks) + " (" + count(summary.ticks) + ")";
        const std::string gapTime = clockTime(summary.gapTicks) + " (" + count(summary.gapTicks) + ")";
        char row[256];
        // The counts are passed as ready text, so the widths pad strings. The temporary strings
        // behind c_str() live until the call ends.
        std::snprintf(row, sizeof row, "%5d  %-26s %-22s %7s  %7s  %5s  %s\n", summary.speed,
                      gameTickLength(summary.speed).c_str(), playTime.c_str(), count(summary.linesPlayed).c_str(),
                      count(summary.linesDropped).c_str(), count(summary.gaps).c_str(), gapTime.c_str());
        text += row;
    }
    // The first summary speaks for the whole table. An empty vector has no front(), so a default
    // Summary stands in, whose loops is false.
    return text + (summaries.empty() ? loopLine(Summary{}) : loopLine(summaries.front()));
}

}  // namespace preview
