// When ZZT's game ticks begin, counted in sound-timer ticks.
//
// A game tick waits 2 * speed hundredths of a second after the previous one. ZZT reads the
// time from the DOS clock, whose hundredths DOS computes from the BIOS tick count, so they
// only change on timer ticks, by 5 or 6 at a time: a game tick begins on the first timer tick
// at which at least the wait has passed since the timer tick the previous one began on.
#ifndef VELMORA_ZZT_GAMECLOCK_HPP
#define VELMORA_ZZT_GAMECLOCK_HPP

#include <cstdint>
#include <string>

namespace zzt {

constexpr int SLOWEST_SPEED = 8;  // the speed slider's S end
constexpr int DEFAULT_SPEED = 4;  // ZZT starts at speed 4 every time

// The DOS clock's phase: where between two of its hundredths the clock stands at tick 0.
// Ticks last 65536 / 1193182 s = 3276800 / 596591 hundredths, so the clock reads
// floor((phase + tick * 3276800) / 596591) hundredths at a tick, phase 0 to CLOCK_PHASES - 1;
// phase 0 makes tick 0 the clock's midnight.
constexpr std::uint32_t CLOCK_PHASES = 596591;
constexpr std::uint64_t HUNDREDTHS_PER_PHASES = 3276800;  // hundredths in CLOCK_PHASES ticks

// The DOS clock's hundredths of a second at a timer tick, from tick 0 at the given phase: at
// phase 0 the tick's start time in whole hundredths, floor(tick * 6553600 / 1193182).
std::uint64_t dosHundredths(std::uint64_t tick, std::uint32_t phase = 0);

class GameClock {
public:
    // speed 1 to SLOWEST_SPEED, phase below CLOCK_PHASES; the first game tick begins on timer
    // tick 0.
    explicit GameClock(int speed, std::uint32_t phase = 0);

    // Reads the clock at another phase from now on; the time of the last game tick stays.
    void setPhase(std::uint32_t phase) { clockPhase = phase; }

    bool operator==(const GameClock &other) const {
        return wait == other.wait && lastGameTick == other.lastGameTick && started == other.started;
    }

    // Whether a game tick begins on this timer tick. Called for the ticks 0, 1, 2 ... in
    // order, once each.
    bool gameTickBegins(std::uint64_t tick);

private:
    std::uint64_t wait;              // hundredths between game ticks
    std::uint32_t clockPhase;
    std::uint64_t lastGameTick = 0;  // hundredths at the timer tick the last one began on
    bool started = false;
};

// Ticks as minutes, seconds and hundredths, "m:ss.hh", rounded to the nearest hundredth; from an
// hour on "h:mm:ss.hh".
std::string clockTime(std::uint64_t ticks);

}  // namespace zzt

#endif
