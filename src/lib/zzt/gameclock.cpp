/*
 * Converts timer ticks into hundredths of a second, to decide when game ticks begin and to print
 * times. Integer arithmetic throughout keeps long runs exact, without rounding errors that add up.
 */
#include "lib/zzt/gameclock.hpp"

#include <cstdio>

#include "lib/zzt/playcode.hpp"

namespace zzt {

// 65536 / 1193182 s a tick in lowest terms.
static_assert(2 * CLOCK_PHASES == PIT_CLOCK && 2 * HUNDREDTHS_PER_PHASES == std::uint64_t(TICK_CLOCKS) * 100,
              "the clock's phases are the ticks' hundredths in lowest terms");

std::uint64_t dosHundredths(std::uint64_t tick, std::uint32_t phase) {
    // Split so that the product never overflows, however long the run.
    const std::uint64_t whole = tick / CLOCK_PHASES;
    // Splitting loses nothing: CLOCK_PHASES ticks last a whole number of hundredths, so the phase
    // counts only in the remainder.
    const std::uint64_t part = tick % CLOCK_PHASES;
    return whole * HUNDREDTHS_PER_PHASES + (phase + part * HUNDREDTHS_PER_PHASES) / CLOCK_PHASES;
}

GameClock::GameClock(int speed, std::uint32_t phase) : wait(2 * std::uint64_t(speed)), clockPhase(phase) {}

bool GameClock::gameTickBegins(std::uint64_t tick) {
    const std::uint64_t now = dosHundredths(tick, clockPhase);
    // At speed 4 the wait is 8. From phase 0 the ticks 0 to 4 read 0, 5, 10, 16 and 21, so game
    // ticks begin on 0, 2 and 4.
    if (started && now - lastGameTick < wait) return false;
    started = true;
    // The time read, not the time due: an overshoot is never made up later.
    lastGameTick = now;
    return true;
}

std::string clockTime(std::uint64_t ticks) {
    // Hundredths of a second, rounded: ticks * 65536 * 100 / 1193182, split so that it never
    // overflows.
    const std::uint64_t scale = TICK_CLOCKS * 100;
    const std::uint64_t whole = ticks / PIT_CLOCK;
    const std::uint64_t part = ticks % PIT_CLOCK;
    // Adding half the divisor rounds to the nearest: 19 ticks are 104.36 hundredths, printed as
    // 0:01.04.
    const std::uint64_t hundredths = whole * scale + (part * scale + PIT_CLOCK / 2) / PIT_CLOCK;
    using Count = unsigned long long;
    const auto minutes = static_cast<Count>(hundredths / 6000);
    const auto seconds = static_cast<Count>(hundredths / 100 % 60);
    const auto rest = static_cast<Count>(hundredths % 100);
    char text[64];
    if (minutes < 60) {
        std::snprintf(text, sizeof text, "%llu:%02llu.%02llu", minutes, seconds, rest);
    } else {
        std::snprintf(text, sizeof text, "%llu:%02llu:%02llu.%02llu", minutes / 60, minutes % 60, seconds, rest);
    }
    return text;
}

}  // namespace zzt
