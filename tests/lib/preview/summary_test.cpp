#include <gtest/gtest.h>

#include <cstdint>

#include "lib/preview/summary.hpp"

namespace {

// A tick is 65536 / 1193182 s, so t ticks are round(t * 6553600 / 1193182) hundredths.
TEST(PreviewSummary, ClockTimesInMinutesAndPastAnHourInHours) {
    struct Case {
        std::uint64_t ticks;
        const char *shown;
    };
    const Case cases[] = {
        {0, "0:00.00"},
        {1, "0:00.05"},           // 5.49 hundredths
        {32, "0:01.76"},          // a whole note, 175.76
        {513, "0:28.18"},         // 2817.67
        {32769, "29:59.85"},      // 179984.9
        {65543, "59:59.98"},      // 359997.6, the last time shown in minutes
        {65544, "1:00:00.03"},    // 360002.6
        {1000000, "15:15:25.40"}, // 5492540.1
    };
    for (const Case &c : cases) EXPECT_EQ(preview::clockTime(c.ticks), c.shown) << c.ticks;
}

}  // namespace
