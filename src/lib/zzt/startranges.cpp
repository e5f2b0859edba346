#include "lib/zzt/startranges.hpp"

#include <algorithm>
#include <atomic>
#include <bitset>
#include <numeric>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "lib/zzt/gameclock.hpp"
#include "lib/zzt/gamepass.hpp"
#include "lib/zzt/objectrun.hpp"

namespace zzt {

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
    // reference: the turns of the first pass of all, which the others are compared with.
    Tally(Ranges &ranges, const std::vector<Playback::TurnRecord> &reference) : ranges(ranges), reference(reference) {}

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
    std::size_t differing(const Trajectory &trajectory) const {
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
    const std::vector<Playback::TurnRecord> &reference;
};

// The phase at which the clock first reads one hundredth more at tick t than at the phase
// below: phase + t * 3276800 = 0 (mod 596591).
std::uint32_t phaseStep(std::uint64_t t) {
    const std::uint64_t rest = t % CLOCK_PHASES * HUNDREDTHS_PER_PHASES % CLOCK_PHASES;
    return static_cast<std::uint32_t>((CLOCK_PHASES - rest) % CLOCK_PHASES);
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
    const std::uint64_t distinct = std::min<std::uint64_t>(looked, CLOCK_PHASES - 1);
    changes.reserve(static_cast<std::size_t>(distinct));
    for (std::uint64_t t = 1; t <= distinct; ++t) {
        const std::uint64_t last = t + (looked - t) / CLOCK_PHASES * CLOCK_PHASES;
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

// Runs work(0) to work(count - 1), which must be independent of each other, on as many
// threads at once as the machine has processors: the start values' passes are, and on long
// code they take a while. The calling thread takes its share, and all of it where no thread
// can be started (a build without threads, such as WebAssembly without them).
template <typename Work>
void sideBySide(int count, const Work &work) {
    std::atomic<int> next{0};
    const auto share = [&] {
        for (int item = next++; item < count; item = next++) work(item);
    };
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> helpers;
    for (unsigned helper = 1; helper < std::min(processors, unsigned(std::max(count, 1))); ++helper) {
        try {
            helpers.emplace_back(share);
        } catch (const std::system_error &) {
            break;
        }
    }
    share();
    for (std::thread &helper : helpers) helper.join();
}

// lcm of the cycles the code can set and ZZT's default, or 0 when it grows past 420.
std::uint64_t cyclePeriod(const std::string &code) {
    std::uint64_t period = std::uint64_t(DEFAULT_OBJECT_CYCLE);
    for (std::size_t position = 0; position < code.size();) {
        const Statement statement = readStatement(code, position);
        if (statement.kind == Statement::Cycle && statement.cycle >= 1) {
            period = std::lcm(period, std::uint64_t(statement.cycle));
            if (period > CURRENT_TICK_WRAP) return 0;
        }
        position = statement.next;
    }
    return period;
}

}  // namespace

int startClasses(const std::string &code) {
    const std::uint64_t period = cyclePeriod(code);
    if (period == 0 || CURRENT_TICK_WRAP % period != 0) return START_VALUES;
    return int(std::min<std::uint64_t>(period, START_VALUES));
}

Ranges startRanges(const std::string &code, int speed, std::uint64_t passes) {
    const int classes = startClasses(code);
    // Each start value's pass at phase 0; the first of all is the sound the others are
    // compared with.
    std::vector<Trajectory> firsts(static_cast<std::size_t>(classes));
    sideBySide(classes, [&](int start) {
        Playback playback(code, speed, {static_cast<std::uint16_t>(start), 0}, false, passes);
        firsts[std::size_t(start)] = playWhole(playback);
    });
    std::vector<Playback::TurnRecord> reference;
    for (const Entry &entry : firsts.front().entries) reference.push_back(entry.turn);
    std::uint64_t looked = 0;
    for (const Trajectory &first : firsts) looked = std::max(looked, first.end + first.end / 8 + 64);
    const std::vector<Change> changes = speed == VARYING_SPEED ? clockChanges(looked) : std::vector<Change>();

    std::vector<Ranges> partial(static_cast<std::size_t>(classes));
    const auto play = [&](int start) {
        Ranges &ranges = partial[std::size_t(start)];
        Tally tally(ranges, reference);
        const Trajectory &first = firsts[std::size_t(start)];
        ++ranges.passesPlayed;
        const std::size_t differing = tally.differing(first);
        tally.take(first, differing);
        if (speed != VARYING_SPEED) return;
        // A walk that met a pass longer than the ticks it looked at may have missed changes
        // of the clock in that pass: its figures are dropped and it is walked again, further.
        const Ranges before = ranges;
        std::uint64_t further = looked;
        std::vector<Change> more;
        for (;;) {
            std::uint64_t longest = 0;
            if (walkPhases(code, passes, static_cast<std::uint16_t>(start), first, more.empty() ? changes : more,
                           further, longest, tally, differing, ranges)) {
                break;
            }
            const std::uint64_t played = ranges.passesPlayed;
            ranges = before;
            ranges.passesPlayed = played;
            further = 2 * longest;
            more = clockChanges(further);
        }
    };
    sideBySide(classes, play);

    Ranges ranges;
    ranges.speed = speed;
    for (const Ranges &part : partial) {
        for (const auto &[into, from] : {std::pair<Range *, const Range *>{&ranges.ticks, &part.ticks},
                                         {&ranges.played, &part.played},
                                         {&ranges.dropped, &part.dropped},
                                         {&ranges.gaps, &part.gaps},
                                         {&ranges.gapTicks, &part.gapTicks}}) {
            into->take(from->low);
            into->take(from->high);
        }
        ranges.loops = part.loops;
        ranges.passes = part.passes;
        ranges.soundsTheSame = ranges.soundsTheSame && part.soundsTheSame;
        ranges.passesPlayed += part.passesPlayed;
    }
    return ranges;
}

}  // namespace zzt
