// A music object's code through ZZT's game loop, tick by tick, at one game speed, for one
// pass or for several of code that loops.
//
// Each sound-timer tick, from tick 0: first the timer interrupt's playback step, then, if a
// game tick begins on this tick, CurrentTick goes up (1 on the first game tick: the preview
// starts the counter at 0 where ZZT picks a random value) and the object, stat 1, takes its
// turn when it is due. A pass ends at #end, at the end of the code or at #restart; the next
// pass, if one is asked for, starts from byte 0 in the same turn, as ZZT's #restart does. The
// run ends once the object has stopped and the queue has played out.
#ifndef VELMORA_PREVIEW_RUN_HPP
#define VELMORA_PREVIEW_RUN_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "zzt/soundqueue.hpp"

namespace preview {

// The speaker switched at a tick, to the setting it keeps until the next change.
struct SpeakerChange {
    std::uint64_t tick;
    zzt::SpeakerSetting setting;
};

struct Summary {
    int speed = 0;
    std::uint64_t ticks = 0;         // play time: from tick 0 to the end of the pass
    std::uint64_t linesPlayed = 0;   // #play lines queued (a line without events is neither)
    std::uint64_t linesDropped = 0;  // #play lines dropped whole by the full queue
    std::uint64_t gaps = 0;          // times the queue ran dry and a later line started
    std::uint64_t gapTicks = 0;      // ticks of silence in those gaps
    bool loops = false;              // the pass ended at #restart
    std::uint64_t passes = 1;        // passes played: more than 1 only for code that loops
    std::uint64_t lastTurn = 0;      // the tick of the object's last turn
};

struct Pass {
    Summary summary;
    std::vector<SpeakerChange> changes;  // in tick order; empty unless asked for
};

// Runs the code (stored with CR line ends, accepted by zzt::checkMusicCode) at game speed 1
// to 8, for passes passes (at least 1; code that does not loop plays only one, and the summary
// says so). keepChanges: record what the speaker does, for rendering.
Pass runPass(const std::string &code, int speed, bool keepChanges, std::uint64_t passes = 1);

}  // namespace preview

#endif
