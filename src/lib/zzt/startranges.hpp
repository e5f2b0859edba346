// What a code does over every start ZZT can give it: CurrentTick's 100 start values and, at
// speed 3, every phase of the DOS clock.
//
// Not every start needs a pass of its own:
// - CurrentTick enters only through "CurrentTick mod cycle = 1 mod cycle". When every cycle
//   the code can set, and ZZT's default of 3, divides D and D divides 420 (where CurrentTick
//   wraps), CurrentTick mod cycle is (start + game tick + 1) mod cycle throughout, so start
//   values that agree mod D play alike: one pass per class. Otherwise each start value is
//   played.
// - The DOS clock's phase changes nothing at speeds other than 3: its steps of 5 or 6
//   hundredths never come as two 6s or three 5s in a row, so the wait of 2 x speed
//   hundredths always takes the same number of ticks. At speed 3 it decides where the game
//   ticks of 1 timer tick fall. As the phase goes up by one, the clock reads one hundredth
//   more at exactly one tick, so over a pass of L ticks only L + 1 runs of phases differ, and
//   neighbouring runs differ at a single tick. Each is played by replaying the previous one
//   from its last turn before that tick until the state is again the one the previous run
//   had at the same turn; from there on the two are alike.
// The start values' passes are independent and run side by side on threads.
#ifndef VELMORA_ZZT_STARTRANGES_HPP
#define VELMORA_ZZT_STARTRANGES_HPP

#include <cstdint>
#include <string>

namespace zzt {

// The lowest and highest of a figure over the starts.
struct Range {
    std::uint64_t low = ~std::uint64_t(0);
    std::uint64_t high = 0;
    void take(std::uint64_t value) {
        if (value < low) low = value;
        if (value > high) high = value;
    }
    bool operator==(const Range &other) const { return low == other.low && high == other.high; }
};

struct Ranges {
    int speed = 0;
    Range ticks;     // play time
    Range played;    // #play lines queued
    Range dropped;   // #play lines dropped
    Range gaps;      // gaps
    Range gapTicks;  // their total time
    bool loops = false;
    std::uint64_t passes = 1;  // passes played, as in Summary
    // Every start queues and drops the same lines, with the same gaps between them: from its
    // first note on, the speaker does the same. Only the wait before the first note differs.
    bool soundsTheSame = true;
    std::uint64_t passesPlayed = 0;  // whole passes and replays of parts of one, for the record
};

// code as stored, that checkMusicCode accepts; speed 1 to SLOWEST_SPEED; passes as for
// runPass.
Ranges startRanges(const std::string &code, int speed, std::uint64_t passes = 1);

// The start values whose passes can differ: with period D as above, 0 to D - 1 (at most
// 100); 100 when start values must each be played.
int startClasses(const std::string &code);

}  // namespace zzt

#endif
