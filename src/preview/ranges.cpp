#include "preview/ranges.hpp"

#include <algorithm>
#include <bitset>
#include <numeric>
#include <utility>
#include <vector>

#include "preview/run.hpp"
#include "zzt/gameclock.hpp"
#include "zzt/objectrun.hpp"

namespace preview {

namespace {

constexpr int VARYING_SPEED = 3;  // the only speed whose game ticks depend on the clock's phase

// One turn of a pass: what it queued and the state after it.
struct Entry {
    Playback::State state;
    Playback::TurnRecord turn;
};

// A pass as its turns, with the totals they add up to.
struct Trajectory {
    std::vector<Entry> entries;
    std::uint64_t end = 0;  // the play time
    bool loops = false;
    std::uint64_t passes = 1;
    std::uint64_t played = 0;
    std::uint64_t dropped = 0;
    std::uint64_t gaps = 0;
    std::uint64_t gapTicks = 0;

    void count(const Playback::TurnRecord &turn, int sign) {
        const auto droppedLines = std::uint64_t(std::bitset<64>(turn.droppedMask).count());
        const auto apply = [sign](std::uint64_t &total, std::uint64_t value) {
            total = sign > 0 ? total + value : total - value;
        };
        apply(dropped, droppedLines);
        apply(played, std::uint64_t(turn.lines) - droppedLines);
        apply(gaps, turn.afterGap ? 1 : 0);
        apply(gapTicks, turn.gapTicks);
    }
};

Trajectory playWhole(Playback &playback) {
    Trajectory trajectory;
    while (!playback.over()) {
        if (playback.step()) {
            trajectory.entries.push_back({playback.state(), playback.turn()});
            trajectory.count(playback.turn(), 1);
        }
    }
    trajectory.end = playback.pass().summary.ticks;
    trajectory.loops = playback.pass().summary.loops;
    trajectory.passes = playback.pass().summary.passes;
    return trajectory;
}

// The figures of one pass, and whether it sounds as the first pass did.
class Tally {
public:
    explicit Tally(Ranges &ranges) : ranges(ranges) {}

    void take(const Trajectory &trajectory, std::size_t differingTurns) {
        ranges.ticks.take(trajectory.end);
        ranges.played.take(trajectory.played);
        ranges.dropped.take(trajectory.dropped);
        ranges.gaps.take(trajectory.gaps);
        ranges.gapTicks.take(trajectory.gapTicks);
        ranges.loops = trajectory.loops;
        ranges.passes = trajectory.passes;
        if (differingTurns != 0) ranges.soundsTheSame = false;
    }

    // The turns of a pass that queued otherwise than the first pass's, counted.
    std::size_t differing(const Trajectory &trajectory) {
        if (reference.empty()) {
            for (const Entry &entry : trajectory.entries) reference.push_back(entry.turn);
        }
        if (trajectory.entries.size() != reference.size()) return 1;
        std::size_t count = 0;
        for (std::size_t i = 0; i < reference.size(); ++i) count += trajectory.entries[i].turn == reference[i] ? 0 : 1;
        return count;
    }
    bool differs(std::size_t turn, const Playback::TurnRecord &record) const {
        return turn >= reference.size() || !(record == reference[turn]);
    }

private:
    Ranges &ranges;
    std::vector<Playback::TurnRecord> reference;
};

// The phase at which the clock first reads one hundredth more at tick t than at the phase
// below: phase + t * 3276800 = 0 (mod 596591).
std::uint32_t phaseStep(std::uint64_t t) {
    const std::uint64_t rest = t % zzt::CLOCK_PHASES * zzt::HUNDREDTHS_PER_PHASES % zzt::CLOCK_PHASES;
    return static_cast<std::uint32_t>((zzt::CLOCK_PHASES - rest) % zzt::CLOCK_PHASES);
}

// A phase where the clock reads one hundredth more than at the phase below, at ticks first,
// first + CLOCK_PHASES ... last.
struct Change {
    std::uint32_t phase;
    std::uint64_t first;
    std::uint64_t last;
};

// The phases where the clock changes at some tick from 1 to `looked`, in order.
std::vector<Change> clockChanges(std::uint64_t looked) {
    std::vector<Change> changes;
    const std::uint64_t distinct = std::min<std::uint64_t>(looked, zzt::CLOCK_PHASES - 1);
    changes.reserve(distinct);
    for (std::uint64_t t = 1; t <= distinct; ++t) {
        const std::uint64_t last = t + (looked - t) / zzt::CLOCK_PHASES * zzt::CLOCK_PHASES;
        changes.push_back({phaseStep(t), t, last});
    }
    std::sort(changes.begin(), changes.end(), [](const Change &a, const Change &b) { return a.phase < b.phase; });
    return changes;
}

// Every phase at speed 3 for one start value, from the pass at phase 0 (the trajectory),
// walking the phases upwards through the changes up to the tick `looked`. False when a pass
// outlasted it; longest is then the longest pass met.
bool walkPhases(const std::string &code, std::uint64_t passes, std::uint16_t startValue, Trajectory trajectory,
                const std::vector<Change> &changes, std::uint64_t looked, std::uint64_t &longest, Tally &tally,
                std::size_t differing, Ranges &ranges) {
    Playback playback(code, VARYING_SPEED, {startValue, 0}, false, passes);
    const Playback::State initial = playback.state();
    std::vector<Entry> patch;
    for (const Change &change : changes) {
        if (change.first > trajectory.end) continue;  // beyond the pass: it plays as before
        // The last turn before the change, or the very start.
        const auto after = std::partition_point(trajectory.entries.begin(), trajectory.entries.end(),
                                                [&](const Entry &entry) { return entry.state.tick <= change.first; });
        std::size_t index = std::size_t(after - trajectory.entries.begin());
        playback.restore(index == 0 ? initial : trajectory.entries[index - 1].state, change.phase);
        ++ranges.passesPlayed;
        patch.clear();
        bool converged = false;
        while (!playback.over()) {
            if (!playback.step()) continue;
            patch.push_back({playback.state(), playback.turn()});
            const std::size_t turn = index + patch.size() - 1;
            if (turn < trajectory.entries.size() && playback.state().tick > change.last &&
                playback.state().sameFuture(trajectory.entries[turn].state)) {
                converged = true;
                break;
            }
        }
        // Every pass takes the same turns, only at other ticks: the patch replaces turns one for one.
        for (std::size_t i = 0; i < patch.size() && index + i < trajectory.entries.size(); ++i) {
            Entry &old = trajectory.entries[index + i];
            trajectory.count(old.turn, -1);
            differing -= tally.differs(index + i, old.turn) ? 1 : 0;
            old = patch[i];
            trajectory.count(old.turn, 1);
            differing += tally.differs(index + i, old.turn) ? 1 : 0;
        }
        if (!converged) {
            if (index + patch.size() != trajectory.entries.size()) differing += 1;  // cannot happen; counted as a difference
            trajectory.end = playback.pass().summary.ticks;
            if (trajectory.end > longest) longest = trajectory.end;
        }
        tally.take(trajectory, differing);
    }
    return longest <= looked;
}

// lcm of the cycles the code can set and ZZT's default, or 0 when it grows past 420.
std::uint64_t cyclePeriod(const std::string &code) {
    std::uint64_t period = std::uint64_t(zzt::DEFAULT_OBJECT_CYCLE);
    for (std::size_t position = 0; position < code.size();) {
        const zzt::Statement statement = zzt::readStatement(code, position);
        if (statement.kind == zzt::Statement::Cycle && statement.cycle >= 1) {
            period = std::lcm(period, std::uint64_t(statement.cycle));
            if (period > zzt::CURRENT_TICK_WRAP) return 0;
        }
        position = statement.next;
    }
    return period;
}

}  // namespace

int startClasses(const std::string &code) {
    const std::uint64_t period = cyclePeriod(code);
    if (period == 0 || zzt::CURRENT_TICK_WRAP % period != 0) return START_VALUES;
    return int(std::min<std::uint64_t>(period, START_VALUES));
}

Ranges startRanges(const std::string &code, int speed, std::uint64_t passes) {
    Ranges ranges;
    ranges.speed = speed;
    Tally tally(ranges);
    const int classes = startClasses(code);
    std::uint64_t looked = 0;
    std::vector<Change> changes;
    for (int start = 0; start < classes; ++start) {
        const auto startValue = static_cast<std::uint16_t>(start);
        Playback playback(code, speed, {startValue, 0}, false, passes);
        Trajectory trajectory = playWhole(playback);
        ++ranges.passesPlayed;
        const std::size_t differing = tally.differing(trajectory);
        tally.take(trajectory, differing);
        if (speed != VARYING_SPEED) continue;
        // A walk that met a pass longer than the ticks it looked at may have missed changes
        // of the clock in that pass: its figures are dropped and it is walked again, further.
        const Ranges before = ranges;
        for (;;) {
            if (looked < trajectory.end + trajectory.end / 8 + 64) {
                looked = trajectory.end + trajectory.end / 8 + 64;
                changes = clockChanges(looked);
            }
            std::uint64_t longest = 0;
            if (walkPhases(code, passes, startValue, trajectory, changes, looked, longest, tally, differing, ranges)) break;
            const std::uint64_t passes = ranges.passesPlayed;
            ranges = before;
            ranges.passesPlayed = passes;
            looked = 2 * longest;
            changes = clockChanges(looked);
        }
    }
    return ranges;
}

}  // namespace preview
