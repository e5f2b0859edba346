#include "lib/world/musicloop.hpp"

#include <numeric>
#include <vector>

#include "lib/zzt/gameclock.hpp"
#include "lib/zzt/gamepass.hpp"
#include "lib/zzt/objectrun.hpp"
#include "lib/zzt/oopreader.hpp"
#include "lib/zzt/ooptext.hpp"
#include "lib/zzt/startranges.hpp"

namespace world {

namespace {

// The speed the loop is made for: ZZT's own, at which a game tick is 2 timer ticks.
constexpr int LOOP_SPEED = zzt::DEFAULT_SPEED;
constexpr std::uint64_t TIMER_TICKS_PER_GAME_TICK = 2;
// Passes played to check a loop: the first starts from an idle queue and ZZT's
// cycle for a new object; the second and third from the seam, as every later pass does.
constexpr std::uint64_t CHECKED_PASSES = 3;
// "/i" repeated to fill a line of what ZZT's editor shows.
constexpr int IDLES_PER_LINE = static_cast<int>(zzt::EDITOR_LINE_WIDTH / 2);

struct Located {
    zzt::Statement statement;
    std::size_t position;
    int line;  // counting from 1
};

std::vector<Located> statements(const std::string &code) {
    std::vector<Located> found;
    int line = 1;
    for (std::size_t position = 0; position < code.size();) {
        const zzt::Statement statement = zzt::readStatement(code, position);
        found.push_back({statement, position, line});
        position = statement.next;
        if (position > 0 && code[position - 1] == zzt::LINE_END) ++line;
    }
    return found;
}

LoopedCode refused(const std::string &why) {
    LoopedCode result;
    result.refusal = why;
    return result;
}

// Rests of the given ticks, the longest durations first: "hxixtx" for 21 ticks. Silence after
// silence sounds as one.
std::string restText(std::uint64_t ticks) {
    static const struct {
        std::uint64_t ticks;
        char letter;
    } durations[] = {{32, 'w'}, {16, 'h'}, {8, 'q'}, {4, 'i'}, {2, 's'}, {1, 't'}};
    std::string text;
    for (const auto &duration : durations) {
        if (ticks < duration.ticks) continue;
        text += duration.letter;
        for (; ticks >= duration.ticks; ticks -= duration.ticks) text += 'x';
    }
    return text;
}

std::string idleLines(std::uint64_t idles) {
    std::string text;
    while (idles > 0) {
        const std::uint64_t count = idles < IDLES_PER_LINE ? idles : IDLES_PER_LINE;
        for (std::uint64_t i = 0; i < count; ++i) text += "/i";
        text += zzt::LINE_END;
        idles -= count;
    }
    return text;
}

// Whether the run of several passes plays the first pass again and again: the same changes of
// the speaker, each pass passTicks after the one before, and the same drops and gaps.
bool passesRepeat(const zzt::Pass &one, const zzt::Pass &all, std::uint64_t passTicks) {
    const zzt::Summary &first = one.summary;
    const zzt::Summary &every = all.summary;
    if (every.passes != CHECKED_PASSES || first.ticks != passTicks + 1 ||
        every.ticks != CHECKED_PASSES * passTicks + 1 || every.linesDropped != CHECKED_PASSES * first.linesDropped ||
        every.gaps != CHECKED_PASSES * first.gaps || every.linesPlayed != CHECKED_PASSES * first.linesPlayed) {
        return false;
    }
    // The first pass ends with the speaker switched off as its queue runs dry on its last
    // tick; in the loop, the next pass's first note starts there instead.
    if (one.changes.empty() || one.changes.back().tick != passTicks + 1) return false;
    const std::size_t perPass = one.changes.size() - 1;
    if (all.changes.size() != CHECKED_PASSES * perPass + 1) return false;
    for (std::size_t pass = 0; pass < CHECKED_PASSES; ++pass) {
        for (std::size_t k = 0; k < perPass; ++k) {
            const zzt::SpeakerChange &want = one.changes[k];
            const zzt::SpeakerChange &got = all.changes[pass * perPass + k];
            if (got.tick != want.tick + pass * passTicks || got.setting != want.setting) {
                return false;
            }
        }
    }
    return all.changes.back().tick == CHECKED_PASSES * passTicks + 1;
}

}  // namespace

LoopedCode plannedLoop(const std::string &code) {
    zzt::RefusedLine line;
    if (!zzt::checkMusicCode(code, line)) {
        return refused("--loop needs code that velmora-preview can play, and line " + std::to_string(line.number) +
                       " is " + line.why + ".");
    }
    std::vector<Located> found = statements(code);

    // A final #end gives way to the loop; an earlier one, or a #restart, leaves no last line
    // to loop from.
    std::string body = code;
    for (std::size_t k = found.size(); k-- > 0;) {
        const zzt::Statement &statement = found[k].statement;
        if (statement.kind == zzt::Statement::Skipped) continue;
        if (statement.kind == zzt::Statement::End) {
            body.erase(found[k].position, statement.next - found[k].position);
            found.erase(found.begin() + static_cast<std::ptrdiff_t>(k));
        }
        break;
    }

    // The cycles that time the object's turns: ZZT's default for a new object until the code
    // sets its own, then each one it sets.
    std::int16_t cycle = zzt::DEFAULT_OBJECT_CYCLE;
    std::uint64_t grid = 1;  // the least common multiple of those cycles
    bool cycleUsed = false;
    for (const Located &located : found) {
        const zzt::Statement &statement = located.statement;
        switch (statement.kind) {
            case zzt::Statement::End:
                // A NUL where a statement begins halts the object as #end does.
                return refused("--loop needs code that runs to its last line, and line " +
                               std::to_string(located.line) +
                               (code[located.position] == zzt::NUL ? " ends it with a NUL byte, where ZZT halts the object."
                                                                   : " ends it with #end."));
            case zzt::Statement::Restart:
                return refused("The code already loops: line " + std::to_string(located.line) + " is #restart.");
            case zzt::Statement::Cycle:
                if (statement.cycle < 1) break;
                if (zzt::CURRENT_TICK_WRAP % statement.cycle != 0) {
                    return refused("--loop needs cycles that divide " + std::to_string(zzt::CURRENT_TICK_WRAP) +
                                   ", and line " + std::to_string(located.line) + " sets #cycle " +
                                   std::to_string(statement.cycle) + ": ZZT's tick counter wraps at " +
                                   std::to_string(zzt::CURRENT_TICK_WRAP) +
                                   ", so the passes would not keep the same time.");
                }
                cycle = statement.cycle;
                grid = std::lcm(grid, std::uint64_t(cycle));
                cycleUsed = true;
                break;
            case zzt::Statement::Idle:
                if (!cycleUsed) grid = std::lcm(grid, std::uint64_t(cycle));
                break;
            default: break;
        }
    }
    // The idle moves before #restart come at the cycle at the end: ZZT's default where the code
    // sets none and has no idle moves of its own.
    grid = std::lcm(grid, std::uint64_t(cycle));

    // One pass of the code as it stands: where its sound ends and when its object last acts.
    const std::string restart = std::string("#restart") + zzt::LINE_END;
    const zzt::Pass plain = zzt::runPass(body + restart, LOOP_SPEED, true);
    if (plain.summary.linesPlayed == 0 || plain.changes.empty()) {
        return refused("--loop needs code that plays something, and this code plays nothing.");
    }
    // The speaker's last change is the switch-off as the queue runs dry, on the tick after
    // the last one of sound.
    const std::uint64_t soundEnd = plain.changes.back().tick - 1;
    const std::uint64_t lastTurn = plain.summary.lastTurn;

    // The next pass starts on a turn of the object, which with the cycle at the end comes
    // every 2 * cycle timer ticks, counted from the first turn on tick 0; the CurrentTick of
    // that turn must match the first turn's for every cycle of the code, so that the next pass
    // keeps the same time. It is the first such turn no sooner than the sound ends and the
    // object's last turn (which then runs #restart itself).
    const std::uint64_t step = TIMER_TICKS_PER_GAME_TICK * grid;
    std::uint64_t passTicks = (soundEnd + step - 1) / step * step;
    if (passTicks < lastTurn) passTicks = (lastTurn + step - 1) / step * step;
    const std::uint64_t turnTicks = TIMER_TICKS_PER_GAME_TICK * std::uint64_t(cycle);

    LoopedCode result;
    result.passTicks = passTicks;
    result.restTicks = passTicks - soundEnd;
    result.idles = passTicks / turnTicks - lastTurn / turnTicks;
    // The rest joins the queue with the last #play line, in the same turn, before any idle
    // moves that follow it, so that the queue never runs dry before the seam.
    result.code = body;
    if (result.restTicks > 0) {
        std::size_t after = 0;
        for (const Located &located : found) {
            if (located.statement.kind == zzt::Statement::Play) after = located.statement.next;
        }
        result.code.insert(after, "#play " + restText(result.restTicks) + zzt::LINE_END);
    }
    result.code += idleLines(result.idles) + restart;
    result.made = true;
    return result;
}

LoopedCode loopCode(const std::string &code) {
    LoopedCode result = plannedLoop(code);
    if (!result.made) return result;
    const zzt::Pass one = zzt::runPass(result.code, LOOP_SPEED, true, 1);
    const zzt::Pass all = zzt::runPass(result.code, LOOP_SPEED, true, CHECKED_PASSES);
    // Code that plays without a drop or a gap whatever ZZT's start does so looped too.
    bool everyStart = passesRepeat(one, all, result.passTicks);
    if (everyStart) {
        const zzt::Ranges given = zzt::startRanges(code, LOOP_SPEED);
        if (given.dropped.high == 0 && given.gaps.high == 0) {
            const zzt::Ranges looped = zzt::startRanges(result.code, LOOP_SPEED, CHECKED_PASSES);
            everyStart = looped.dropped.high == 0 && looped.gaps.high == 0;
        }
    }
    if (!everyStart) {
        return refused("--loop cannot make this code repeat the same way at game speed 4: velmora-preview "
                       "--passes 3 does not hear each pass as the first.");
    }
    return result;
}

}  // namespace world
