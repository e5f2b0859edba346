#include "zzt/gameclock.hpp"

#include "zzt/playcode.hpp"

namespace zzt {

// 65536 / 1193182 s a tick in lowest terms.
static_assert(2 * CLOCK_PHASES == PIT_CLOCK && 2 * HUNDREDTHS_PER_PHASES == std::uint64_t(TICK_CLOCKS) * 100,
              "the clock's phases are the ticks' hundredths in lowest terms");

std::uint64_t dosHundredths(std::uint64_t tick, std::uint32_t phase) {
    // Split so that the product never overflows, however long the run.
    const std::uint64_t whole = tick / CLOCK_PHASES;
    const std::uint64_t part = tick % CLOCK_PHASES;
    return whole * HUNDREDTHS_PER_PHASES + (phase + part * HUNDREDTHS_PER_PHASES) / CLOCK_PHASES;
}

GameClock::GameClock(int speed, std::uint32_t phase) : wait(2 * std::uint64_t(speed)), clockPhase(phase) {}

bool GameClock::gameTickBegins(std::uint64_t tick) {
    const std::uint64_t now = dosHundredths(tick, clockPhase);
    if (started && now - lastGameTick < wait) return false;
    started = true;
    lastGameTick = now;
    return true;
}

}  // namespace zzt
