/*
 * Plays a music object against the sound queue one timer tick at a time and adds up what happened.
 * The queue steps before the object's turn, so a line started on a tick is first heard on the next
 * one. The loop has no tick limit: it returns once the object has stopped and the queue is idle.
 */
#include "preview/run.hpp"

#include "zzt/gameclock.hpp"
#include "zzt/objectrun.hpp"

namespace preview {

Pass runPass(const std::string &code, int speed, bool keepChanges, std::uint64_t passes) {
    Pass pass;
    Summary &summary = pass.summary;
    summary.speed = speed;
    zzt::SoundQueue queue;
    zzt::GameClock clock(speed);
    zzt::MusicObject object(code, passes - 1);
    std::uint16_t currentTick = 0;
    bool playedBefore = false;   // a line has been queued: a later start after a dry queue is a gap
    std::uint64_t dryFrom = 0;   // the tick the queue last went idle
    for (std::uint64_t tick = 0;; ++tick) {
        const zzt::SoundQueue::Step step = queue.tick();
        if (step.changed && keepChanges) pass.changes.push_back({tick, step.setting});
        if (step.wentIdle) dryFrom = tick;

        if (object.state() == zzt::MusicObject::State::Running && clock.gameTickBegins(tick)) {
            // The counter runs from 1 to CURRENT_TICK_WRAP and then back to 1: after 420 comes 420
            // % 420 + 1 = 1.
            currentTick = static_cast<std::uint16_t>(currentTick % zzt::CURRENT_TICK_WRAP + 1);
            if (object.dueOn(currentTick)) {
                const zzt::MusicObject::Turn turn = object.runTurn(queue);
                summary.lastTurn = tick;
                if (turn.started > 0) {
                    // The line's first event sounds on the next tick.
                    if (playedBefore) {
                        ++summary.gaps;
                        // Silence covers dryFrom through this tick: a queue dry at tick 100 and a
                        // line started at tick 104 give 104 + 1 - 100 = 5.
                        summary.gapTicks += tick + 1 - dryFrom;
                    }
                    playedBefore = true;
                }
                summary.linesPlayed += std::uint64_t(turn.started + turn.appended);
                summary.linesDropped += std::uint64_t(turn.dropped);
            }
        }
        if (object.state() != zzt::MusicObject::State::Running && !queue.playing()) {
            summary.ticks = tick;
            summary.loops = object.state() == zzt::MusicObject::State::Restarted || object.restartsDone() > 0;
            summary.passes = object.restartsDone() + 1;
            return pass;
        }
    }
}

}  // namespace preview
