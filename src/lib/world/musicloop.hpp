// Music code that repeats for as long as its board is active.
//
// The object goes back to its first line after its last with #restart, which ZZT runs in the
// same turn as the code from byte 0 that follows it. Between the last #play line and the
// #restart stand the idle moves that bring the object to the turn on which the queue is about to
// play its last event, so that the next pass's first line joins the queue just in time: no
// gap, no line dropped, and each pass queued exactly one pass's play time after the one before,
// so every pass sounds as the first. That turn lies on the object's grid of turns only when the
// pass lasts a whole number of the object's cycles (at game speed 4, 2 timer ticks a game tick);
// where it does not, a rest at the end of each pass makes up the difference.
#ifndef VELMORA_WORLD_MUSICLOOP_HPP
#define VELMORA_WORLD_MUSICLOOP_HPP

#include <cstdint>
#include <string>

namespace world {

struct LoopedCode {
    bool made = false;
    std::string code;             // made: the looped code, as stored (a CR after each line)
    std::string refusal;          // not made: why, as one or more sentences
    std::uint64_t passTicks = 0;  // made: timer ticks from one pass's first note to the next's
    std::uint64_t restTicks = 0;  // made: ticks of the rest added to the end of each pass
    std::uint64_t idles = 0;      // made: idle moves between the last #play line and #restart
};

// code as stored, ending with a CR. Refused: code that the preview cannot run, that already
// loops or ends before its last line, that plays nothing, that sets a cycle which does not
// divide 420 (ZZT's tick counter wraps at 420, so the passes could not keep the same time), or
// for which the preview, run for three passes at speed 4, does not hear every pass as the first
// (or, for code that plays right at speed 4 whatever ZZT's start, hears a drop or a gap at some
// start).
LoopedCode loopCode(const std::string &code);

// The looped code that loopCode makes of code, or its refusal, without the check that plays the
// loop: refused only for what loopCode refuses before that check. One pass of the code, where the
// check plays three and every start: for weighing many codes by the size of their loop.
LoopedCode plannedLoop(const std::string &code);

}  // namespace world

#endif
