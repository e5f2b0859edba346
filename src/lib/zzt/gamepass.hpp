// A music object's code through ZZT's game loop, tick by tick, at one game speed, for one
// pass or for several of code that loops.
//
// Each sound-timer tick, from tick 0: first the timer interrupt's playback step, then, if a
// game tick begins on this tick, CurrentTick goes up (start value + 1 on the first game tick)
// and the object, stat 1, takes its turn when it is due. A pass ends at #end, at the end of
// the code or at #restart; the next pass, if one is asked for, starts from byte 0 in the same
// turn, as ZZT's #restart does. The run ends once the object has stopped and the queue has
// played out.
//
// ZZT leaves two things to chance each time play starts: CurrentTick's start value, 0 to 99,
// and where the DOS clock stands (its phase, see zzt/gameclock.hpp). A pass plays one of
// each; startranges.hpp gives the outcomes over all of them.
#ifndef VELMORA_ZZT_GAMEPASS_HPP
#define VELMORA_ZZT_GAMEPASS_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "lib/zzt/gameclock.hpp"
#include "lib/zzt/objectrun.hpp"
#include "lib/zzt/soundqueue.hpp"

namespace zzt {

constexpr std::uint16_t START_VALUES = 100;  // ZZT's CurrentTick starts at random(100)

// Where chance puts a pass.
struct Start {
    std::uint16_t currentTick = 0;  // below START_VALUES; the first game tick uses this + 1
    std::uint32_t clockPhase = 0;   // below CLOCK_PHASES
};

// The speaker switched at a tick, to the setting it keeps until the next change.
struct SpeakerChange {
    std::uint64_t tick;
    SpeakerSetting setting;
};

// An event of the queue: from tick, for ticks.
struct QueuedEvent {
    std::uint64_t tick;
    std::uint32_t ticks;
    std::uint8_t code;  // as in a #play line's events: 0 a rest, 0xF0 + n drum n, else a note
};

// Silence between lines: the queue ran dry on tick `from` and the next line sounds on `to`.
struct Gap {
    std::uint64_t from;
    std::uint64_t to;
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

// What a pass records, when asked, besides its summary: what the speaker did and what the
// queue played, for rendering the pass or comparing it with another.
struct Pass {
    Summary summary;
    std::vector<SpeakerChange> changes;  // in tick order
    std::vector<QueuedEvent> played;     // every event the queue played, in order
    std::vector<QueuedEvent> dropped;    // the events of dropped lines where they would have
                                         // played, had the queue taken them; in order
    std::vector<Gap> gaps;               // in order
};

// The pass as a machine that plays one tick at a time, and whose state can be saved and put
// back: startranges.cpp replays parts of a pass under another phase of the DOS clock.
class Playback {
public:
    // Everything the rest of the pass depends on, besides the code, the speed and the phase.
    struct State {
        SoundQueue queue;
        GameClock clock;
        MusicObject::Place place;
        std::uint64_t tick = 0;          // the next tick to play
        std::uint16_t currentTick = 0;
        bool playedBefore = false;       // a line has been queued: a later start after a dry
        std::uint64_t dryFrom = 0;       // queue is a gap, counted from the tick it went dry
        explicit State(GameClock clock) : clock(clock) {}
        // Whether two states play on the same, at the same phase.
        bool sameFuture(const State &other) const;
    };

    // What one turn queued.
    struct TurnRecord {
        std::uint64_t tick = 0;
        int lines = 0;                    // started, appended or dropped
        std::uint64_t droppedMask = 0;    // as in MusicObject::Turn
        bool afterGap = false;            // its first line started a dry queue after a line
        std::uint64_t gapTicks = 0;       // afterGap: the silence before it
        bool operator==(const TurnRecord &other) const {
            return lines == other.lines && droppedMask == other.droppedMask && afterGap == other.afterGap &&
                   gapTicks == other.gapTicks;
        }
    };

    // code as stored, that checkMusicCode accepts; speed 1 to SLOWEST_SPEED; passes at least
    // 1 (code that does not loop plays only one). record: keep what Pass records besides the
    // summary.
    Playback(const std::string &code, int speed, Start start, bool record, std::uint64_t passes = 1);

    // Plays the next tick. True when the object took a turn on it, which turn() describes.
    // Not to be called once over().
    bool step();
    bool over() const { return finished; }

    const TurnRecord &turn() const { return lastTurn; }
    const State &state() const { return now; }
    // Goes on from a state this playback (or one of the same code and speed) was in, reading
    // the DOS clock at phase from then on.
    void restore(const State &state, std::uint32_t phase);

    const Pass &pass() const { return result; }

private:
    MusicObject object;
    State now;
    bool record;
    bool finished = false;
    TurnRecord lastTurn;
    Pass result;
};

// Plays the whole run of passes passes (at least 1; code that does not loop plays only one,
// and the summary says so). record: keep what Pass records besides the summary.
Pass runPass(const std::string &code, int speed, bool record, std::uint64_t passes = 1, Start start = {});

}  // namespace zzt

#endif
