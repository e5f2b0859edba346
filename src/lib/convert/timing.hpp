// How long a row lasts, and the note lengths #play can spell.
#ifndef VELMORA_LIB_CONVERT_TIMING_HPP
#define VELMORA_LIB_CONVERT_TIMING_HPP

#include <cstdint>

// How many time units (thirty-second notes) one pattern row lasts: 4, 2 or 1.
using SpeedMode = std::int8_t;

constexpr SpeedMode SPEED_SLOW = 0;
constexpr SpeedMode SPEED_NORMAL = 1;
constexpr SpeedMode SPEED_FAST = 2;

// The note lengths that #play spells with a single duration code, longest first, in
// thirty-second notes: t 1, s 2, i 4, q 8, h 16, w 32, and each "." adds half again.
constexpr int DURATION_COUNT = 18;

constexpr std::uint8_t EASY_DURATIONS[DURATION_COUNT] = {
    108,    72,    54,     48,   36,    32,  27,     24,   18,
    16,     12,    9,      8,    6,     4,   3,      2,    1,
};
constexpr const char *DURATION_CODES[DURATION_COUNT] = {
    "w...", "w..", "h...", "w.", "h..", "w", "q...", "h.", "q..",
    "h",    "q.",  "i..",  "q",  "i.",  "i", "s.",   "s",  "t",
};

#endif
