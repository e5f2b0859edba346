/*
 * Plays music code against a simulated sound queue and game clock, one timer tick a step, and sums
 * up what was heard, dropped or left silent. In each step the queue moves first, then the object
 * may take its turn and fill the queue. All that decides the future is kept in one state, so a run
 * can be put back to an earlier point and go on from there at another clock phase.
 */
#include "lib/zzt/gamepass.hpp"

#include <utility>

namespace zzt {

bool Playback::State::sameFuture(const State &other) const {
    // When the queue is not in a gap, the tick it last went dry counts for nothing.
    const bool inGap = playedBefore && !queue.playing();
    // The clock's comparison leaves its phase out, so equal states go on alike only when both are
    // read at the same phase.
    return tick == other.tick && queue.sameFuture(other.queue) && clock == other.clock && place == other.place &&
           currentTick == other.currentTick && playedBefore == other.playedBefore &&
           (!inGap || dryFrom == other.dryFrom);
}

Playback::Playback(const std::string &code, int speed, Start start, bool record, std::uint64_t passes)
    : object(code, passes - 1), now(GameClock(speed, start.clockPhase)), record(record) {
    // The object is given the restarts after the first pass, so passes has to be at least 1: 0
    // would wrap round to a huge number.
    now.currentTick = start.currentTick;
    now.place = object.place();
    result.summary.speed = speed;
}

// Only the state goes back. The summary and the recorded events stay and go on growing.
void Playback::restore(const State &state, std::uint32_t phase) {
    now = state;
    now.clock.setPhase(phase);
    object.moveTo(now.place);
    finished = false;
}

bool Playback::step() {
    const std::uint64_t tick = now.tick++;
    Summary &summary = result.summary;
    const SoundQueue::Step step = now.queue.tick();
    if (step.changed && record) {
        result.changes.push_back({tick, step.setting});
        if (!step.wentIdle) result.played.push_back({tick, eventTicks(step.duration), step.code});
    }
    if (step.wentIdle) now.dryFrom = tick;

    bool turned = false;
    if (object.state() == MusicObject::State::Running && now.clock.gameTickBegins(tick)) {
        // Counts from 1 to CURRENT_TICK_WRAP and then starts at 1 again, never at 0.
        now.currentTick = static_cast<std::uint16_t>(now.currentTick % CURRENT_TICK_WRAP + 1);
        if (object.dueOn(now.currentTick)) {
            const MusicObject::Turn turn = object.runTurn(now.queue);
            summary.lastTurn = tick;
            turned = true;
            lastTurn = TurnRecord();
            lastTurn.tick = tick;
            lastTurn.lines = turn.started + turn.appended + turn.dropped;
            lastTurn.droppedMask = turn.droppedMask;
            if (turn.started > 0) {
                // The line's first event sounds on the next tick.
                if (now.playedBefore) {
                    lastTurn.afterGap = true;
                    // A queue that went dry on tick 100 and gets a line on tick 104 sounds again
                    // on 105: a gap of 5 ticks. Silence before the very first line is not counted.
                    lastTurn.gapTicks = tick + 1 - now.dryFrom;
                    ++summary.gaps;
                    summary.gapTicks += lastTurn.gapTicks;
                    if (record) result.gaps.push_back({now.dryFrom, tick + 1});
                }
                now.playedBefore = true;
            }
            summary.linesPlayed += std::uint64_t(turn.started + turn.appended);
            summary.linesDropped += std::uint64_t(turn.dropped);
            if (record) {
                for (const MusicObject::DroppedLine &line : turn.droppedLines) {
                    // Dropped events are laid end to end from the tick on which the line would
                    // have begun to sound.
                    std::uint64_t at = tick + line.wouldStartIn;
                    // A lone code byte at the end of a line is no event.
                    for (int byte = 0; byte + 1 < line.events.length; byte += 2) {
                        const std::uint32_t ticks = eventTicks(line.events.bytes[byte + 1]);
                        result.dropped.push_back({at, ticks, line.events.bytes[byte]});
                        at += ticks;
                    }
                }
            }
            // Saved after each turn, since a state copied between steps must tell where the object
            // stands.
            now.place = object.place();
        }
    }
    // Both must be over: code that has ended may still have notes in the queue, and an empty queue
    // may only be a gap.
    if (object.state() != MusicObject::State::Running && !now.queue.playing()) {
        summary.ticks = tick;
        summary.loops = object.state() == MusicObject::State::Restarted || object.restartsDone() > 0;
        summary.passes = object.restartsDone() + 1;
        finished = true;
    }
    return turned;
}

Pass runPass(const std::string &code, int speed, bool record, std::uint64_t passes, Start start) {
    Playback playback(code, speed, start, record, passes);
    while (!playback.over()) playback.step();
    return playback.pass();
}

}  // namespace zzt
