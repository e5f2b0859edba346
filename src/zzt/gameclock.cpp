#include "zzt/gameclock.hpp"

#include "zzt/playcode.hpp"

namespace zzt {

std::uint64_t dosHundredths(std::uint64_t tick) {
    // Split so that the product never overflows, however long the run.
    const std::uint64_t whole = tick / PIT_CLOCK;
    const std::uint64_t part = tick % PIT_CLOCK;
    return whole * TICK_CLOCKS * 100 + part * TICK_CLOCKS * 100 / PIT_CLOCK;
}

GameClock::GameClock(int speed) : wait(2 * std::uint64_t(speed)) {}

bool GameClock::gameTickBegins(std::uint64_t tick) {
    const std::uint64_t now = dosHundredths(tick);
    if (started && now - lastGameTick < wait) return false;
    started = true;
    lastGameTick = now;
    return true;
}

}  // namespace zzt
