/*
 * Turns figures measured elsewhere into English text, returned as strings for the caller to print.
 * The summary for one speed and the table of several take zzt::Ranges and share the same helpers,
 * so a figure reads alike in both: a range collapses to a single value when its ends are equal.
 * Only the length of a game tick is worked out here, by running a fresh game clock. No state is
 * kept between calls.
 */
#include "lib/preview/summary.hpp"

#include <algorithm>

#include "lib/zzt/gameclock.hpp"
#include "lib/zzt/playcode.hpp"

namespace preview {

namespace {

// The number of passes counts only for looping code. Each result ends in a newline, as it closes
// both texts.
std::string loopLine(bool loops, std::uint64_t passes) {
    if (!loops) return "The code does not loop: it ends with #end or its last line.\n";
    return passes == 1 ? "The code loops (#restart): the preview plays one pass.\n"
                       : "The code loops (#restart): the preview plays " + std::to_string(passes) + " passes.\n";
}

std::string count(std::uint64_t value) { return std::to_string(value); }

const char *const DASH = "\u2013";  // an en dash, in UTF-8

// What the figures are taken over; speed 0 for the table of every speed.
std::string overLine(int speed) {
    std::string line = "Over the " + std::to_string(zzt::START_VALUES) + " start values of ZZT's tick counter";
    if (speed == 0) return line + " (at speed 3, and every phase of the DOS clock)";
    return speed == 3 ? line + " and every phase of the DOS clock" : line;
}

// Text padded with spaces to a width in characters (an en dash is one character, three bytes).
std::string padded(const std::string &text, std::size_t width, bool right = false) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted: "22–23" is seven
    // bytes but five characters, so a width of 11 adds six spaces.
    std::size_t characters = 0;
    for (char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) == 0x80 ? 0 : 1;
    // Text wider than the column is kept whole; without the test the unsigned subtraction would
    // wrap to a huge padding.
    const std::string padding(characters < width ? width - characters : 0, ' ');
    return right ? padding + text : text + padding;
}

}  // namespace

std::string gameTickLength(int speed) {
    // Every pattern of 5- and 6-hundredth steps of the DOS clock shows up well within the
    // first few hundred game ticks.
    zzt::GameClock clock(speed);
    // The opposite extremes make the first distance measured replace both.
    std::uint64_t shortest = ~std::uint64_t(0);
    std::uint64_t longest = 0;
    std::uint64_t last = 0;
    // Starts the clock with a game tick at 0, from which the first distance counts. The clock is
    // then asked about each timer tick in rising order; game ticks at 0, 1, 3 and 4 would give
    // distances 1, 2 and 1, hence "1 or 2".
    clock.gameTickBegins(0);
    for (std::uint64_t tick = 1; tick < 2000; ++tick) {
        if (!clock.gameTickBegins(tick)) continue;
        shortest = std::min(shortest, tick - last);
        longest = std::max(longest, tick - last);
        last = tick;
    }
    return shortest == longest ? count(shortest) : count(shortest) + " or " + count(longest);
}

std::string countRange(const zzt::Range &range) {
    return range.low == range.high ? count(range.low) : count(range.low) + DASH + count(range.high);
}

// Ticks decide whether one time or two are shown, not the written times.
std::string timeRange(const zzt::Range &range) {
    return range.low == range.high ? clockTime(range.low) : clockTime(range.low) + DASH + clockTime(range.high);
}

std::string summaryText(const zzt::Ranges &ranges, const zzt::Summary *played, int startValue) {
    const std::string length = gameTickLength(ranges.speed);
    // The length is text, so only an exact "1" takes the singular; "1 or 2" gets the plural.
    std::string text = "Game speed " + std::to_string(ranges.speed) + ": a game tick every " + length +
                       (length == "1" ? " timer tick.\n" : " timer ticks.\n");
    text += overLine(ranges.speed) + ":\n";
    text += "Play time: " + timeRange(ranges.ticks) + " (" + countRange(ranges.ticks) + " ticks)\n";
    text += "#play lines: " + countRange(ranges.played) + " played, " + countRange(ranges.dropped) + " dropped\n";
    text += "Silent gaps: " + countRange(ranges.gaps) + " (" + timeRange(ranges.gapTicks) + ", " +
            countRange(ranges.gapTicks) + " ticks)\n";
    text += ranges.soundsTheSame ? "Every start sounds the same (only the wait before the first note varies).\n"
                                 : "Not every start sounds the same: the lines dropped or the gaps vary with it.\n";
    text += loopLine(ranges.loops, ranges.passes);
    // A null played leaves this line out, and startValue is then unused.
    if (played != nullptr) {
        text += "At start value " + std::to_string(startValue) + ": " + clockTime(played->ticks) + " (" +
                count(played->ticks) + " ticks), " + count(played->linesPlayed) + " played, " +
                count(played->linesDropped) + " dropped, " + count(played->gaps) + " gaps (" +
                clockTime(played->gapTicks) + ").\n";
    }
    return text;
}

std::string speedsTable(const std::vector<zzt::Ranges> &speeds) {
    std::string text = overLine(0) + ":\n";
    // The heading's spacing must match the widths padded below: the columns start at characters 0,
    // 7, 34, 70, 81, 92 and 103.
    text += "speed  timer ticks per game tick  play time (ticks)                   played     dropped    gaps       gap time (ticks)\n";
    std::string same;
    std::string differing;
    for (const zzt::Ranges &ranges : speeds) {
        const std::string playTime = timeRange(ranges.ticks) + " (" + countRange(ranges.ticks) + ")";
        const std::string gapTime = timeRange(ranges.gapTicks) + " (" + countRange(ranges.gapTicks) + ")";
        text += padded(std::to_string(ranges.speed), 5, true) + "  " + padded(gameTickLength(ranges.speed), 27) +
                padded(playTime, 36) + padded(countRange(ranges.played), 11) + padded(countRange(ranges.dropped), 11) +
                padded(countRange(ranges.gaps), 11) + gapTime + "\n";
        // Each speed goes into one of two comma-separated lists, such as "1, 2, 4"; which of them
        // stay empty picks the sentence after the table.
        std::string &list = ranges.soundsTheSame ? same : differing;
        list += (list.empty() ? "" : ", ") + std::to_string(ranges.speed);
    }
    if (differing.empty()) {
        text += "Every start sounds the same at every speed (only the wait before the first note varies).\n";
    } else if (same.empty()) {
        text += "Not every start sounds the same at any speed: the lines dropped or the gaps vary with it.\n";
    } else {
        text += "Every start sounds the same at speeds " + same + " (only the wait before the first note varies); not at " +
                differing + ", where the lines dropped or the gaps vary with it.\n";
    }
    // Looping is read from the first row alone, so the rows should all be of the same code. An
    // empty vector has no front() to read and gets the line for code that does not loop.
    return text + (speeds.empty() ? loopLine(false, 1) : loopLine(speeds.front().loops, speeds.front().passes));
}

}  // namespace preview
