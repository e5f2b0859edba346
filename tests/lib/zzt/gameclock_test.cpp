#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "lib/zzt/gameclock.hpp"

namespace {

// The timer ticks from each game tick to the next, over the first `count` game ticks.
std::vector<std::uint64_t> intervals(int speed, int count, std::uint32_t phase = 0) {
    zzt::GameClock clock(speed, phase);
    std::vector<std::uint64_t> found;
    std::uint64_t last = 0;
    EXPECT_TRUE(clock.gameTickBegins(0));
    for (std::uint64_t tick = 1; int(found.size()) < count; ++tick) {
        if (!clock.gameTickBegins(tick)) continue;
        found.push_back(tick - last);
        last = tick;
    }
    return found;
}

TEST(GameClock, TheDosClockAdvancesBy5Or6HundredthsPerTick) {
    EXPECT_EQ(zzt::dosHundredths(0), 0u);
    for (std::uint64_t tick = 1; tick < 20000; ++tick) {
        const std::uint64_t step = zzt::dosHundredths(tick) - zzt::dosHundredths(tick - 1);
        ASSERT_TRUE(step == 5 || step == 6) << tick;
    }
    // 1193182 ticks last exactly 65536 s.
    EXPECT_EQ(zzt::dosHundredths(1193182), 6553600u);
}

// ZZT's table of timer ticks per game tick with the DOS clock: speeds 1 and 2 one tick, 4 and
// 5 two, 6 to 8 three.
TEST(GameClock, EverySpeedButThreeHasAFixedGameTick) {
    const int ticks[] = {0, 1, 1, 0, 2, 2, 3, 3, 3};
    for (int speed = 1; speed <= 8; ++speed) {
        if (speed == 3) continue;
        for (std::uint64_t interval : intervals(speed, 1000)) {
            ASSERT_EQ(interval, std::uint64_t(ticks[speed])) << "speed " << speed;
        }
    }
}

// A tick is 3276800 / 596591 hundredths: at phase p the clock reads floor((p + tick x
// 3276800) / 596591), and one phase more reads one hundredth more at exactly one tick.
TEST(GameClock, ThePhaseShiftsTheClockWithinAHundredth) {
    EXPECT_EQ(zzt::dosHundredths(0, 596590), 0u);
    EXPECT_EQ(zzt::dosHundredths(1, 0), 5u);          // 5.4925
    EXPECT_EQ(zzt::dosHundredths(1, 302745), 5u);     // 302746 + 3276800 = 6 x 596591
    EXPECT_EQ(zzt::dosHundredths(1, 302746), 6u);
    EXPECT_EQ(zzt::dosHundredths(596591, 12345), 3276800u);  // 65536 s later, whatever the phase
    int changed = 0;
    for (std::uint64_t tick = 0; tick < 2000; ++tick) {
        changed += zzt::dosHundredths(tick, 1001) != zzt::dosHundredths(tick, 1000) ? 1 : 0;
    }
    EXPECT_LE(changed, 1);
}

// The steps of 5 and 6 never come as 6 6 or 5 5 5, at any phase: the fixed game ticks of
// every speed but 3 hold whatever the phase.
TEST(GameClock, EverySpeedButThreeIsTheSameAtEveryPhase) {
    const int ticks[] = {0, 1, 1, 0, 2, 2, 3, 3, 3};
    for (std::uint32_t phase = 0; phase < zzt::CLOCK_PHASES; phase += 4999) {
        for (int speed = 1; speed <= 8; ++speed) {
            if (speed == 3) continue;
            for (std::uint64_t interval : intervals(speed, 200, phase)) {
                ASSERT_EQ(interval, std::uint64_t(ticks[speed])) << "speed " << speed << ", phase " << phase;
            }
        }
    }
}

// Speed 3 waits 6 hundredths: one tick of 6 is enough, one of 5 is not. The clock's steps
// mostly alternate 5, 6, so a game tick lands after a 6 and waits out the next 5 (2 ticks);
// only where two 5s come together does a 6 follow a game tick (1 tick). Hence "2, now and
// then 1", about 108 ms a game tick.
TEST(GameClock, SpeedThreeIsTwoTicksAndNowAndThenOne) {
    const std::vector<std::uint64_t> found = intervals(3, 2000);
    EXPECT_EQ(std::set<std::uint64_t>(found.begin(), found.end()), (std::set<std::uint64_t>{1, 2}));
    std::uint64_t total = 0;
    for (std::uint64_t interval : found) total += interval;
    const double milliseconds = double(total) / double(found.size()) * 65536.0 / 1193182.0 * 1000.0;
    EXPECT_GT(milliseconds, 100.0);
    EXPECT_LT(milliseconds, 109.9);
}

}  // namespace
