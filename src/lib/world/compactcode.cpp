#include "lib/world/compactcode.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <queue>
#include <tuple>
#include <utility>
#include <vector>

#include "lib/world/musicloop.hpp"
#include "lib/zzt/gameclock.hpp"
#include "lib/zzt/gamepass.hpp"
#include "lib/zzt/objectrun.hpp"
#include "lib/zzt/oopreader.hpp"
#include "lib/zzt/ooptext.hpp"
#include "lib/zzt/playcode.hpp"
#include "lib/zzt/startranges.hpp"

namespace world {

namespace {

// ZZT's command word ends at the first character that is not a letter, a digit, ":" or "_", and
// the text of #play starts right there: the space is needed only before a letter or a digit.
constexpr char PLAY_WORD[] = "#play";
constexpr std::size_t PLAY_WORD_LENGTH = sizeof PLAY_WORD - 1;

bool needsSpace(const std::string &text) { return text.empty() || (text[0] != '+' && text[0] != '-'); }
constexpr int IDLES_PER_LINE = static_cast<int>(zzt::EDITOR_LINE_WIDTH / 2);  // "/i" repeated to fill a line
constexpr int QUEUE_LIMIT = zzt::SoundQueue::CAPACITY - 1;  // unplayed bytes and a new line, at most
// #play lines one turn may queue: with the first turn's #cycle, one command short of the 33
// after which ZZT ends the turn, so that the idle after them still ends this one.
constexpr int PLAYS_PER_TURN = zzt::COMMANDS_PER_TURN - 2;
constexpr int PLAN_SPEED = zzt::DEFAULT_SPEED;
constexpr std::int64_t TIMER_TICKS_PER_GAME_TICK = 2;  // at speed 4
// Cycles whose turns keep their spacing across CurrentTick's wrap from 420 to 1.
constexpr int CYCLES[] = {1, 2, 3, 4, 5, 6, 7, 10, 12, 14, 15, 20, 21, 28, 30, 35, 42, 60, 70, 84, 105};
// How full the queue may be after a line joins it, in bytes, and how many ticks before the
// queue would run dry the next turn must come: from as tight as ZZT allows to looser ones,
// which leave room for the game speeds near 4.
// Rewrites with turns of their own that are checked over every start before the lines are only
// spelled anew in place: each check plays the code once for every start that can differ.
constexpr int START_CHECKS = 8;
constexpr std::pair<int, int> MARGINS[] = {{254, 0}, {224, 2}, {192, 4}, {160, 8}, {128, 16}};

struct Event {
    std::uint8_t code;
    std::uint8_t duration;  // as stored: 0 lasts 256 ticks
};

std::int64_t ticksOf(const Event &event) { return zzt::eventTicks(event.duration); }

CompactedCode refused(const std::string &why) {
    CompactedCode result;
    result.refusal = why;
    return result;
}

// ---- Spelling ---------------------------------------------------------------------------------

// The shortest characters that take a line's duration setting from one value to one whose low
// byte is the wanted stored duration: duration letters, then dots and triplet signs, as #play
// reads them (the setting is 16 bits; a dot is * 3 div 2, a 3 is div 3).
class DurationSpeller {
public:
    // The characters and the setting they leave.
    std::pair<std::string, int> spell(int from, std::uint8_t wanted) {
        const auto key = std::make_pair(from, wanted);
        const auto found = cache.find(key);
        if (found != cache.end()) return found->second;
        const auto result = search(from, wanted);
        cache.emplace(key, result);
        return result;
    }

private:
    static int dotted(int setting) {
        return static_cast<std::int16_t>(static_cast<std::uint16_t>((setting * 3) & 0xFFFF)) / 2;
    }

    static std::pair<std::string, int> search(int from, std::uint8_t wanted) {
        if ((from & 0xFF) == wanted) return {"", from};
        // Breadth first over settings, each reached by its shortest text.
        std::map<int, std::string> seen = {{from, ""}};
        std::vector<int> layer = {from};
        static const std::pair<char, int> letters[] = {{'t', 1}, {'s', 2}, {'i', 4}, {'q', 8}, {'h', 16}, {'w', 32}};
        for (int depth = 0; depth < 12 && !layer.empty(); ++depth) {
            std::vector<int> next;
            for (const int setting : layer) {
                const std::string text = seen[setting];
                std::vector<std::pair<char, int>> steps = {{'.', dotted(setting)}, {'3', setting / 3}};
                for (const auto &letter : letters) steps.push_back(letter);
                for (const auto &[sign, value] : steps) {
                    if (seen.count(value) != 0) continue;
                    seen[value] = text + sign;
                    if ((value & 0xFF) == wanted) return {seen[value], value};
                    next.push_back(value);
                }
            }
            layer = std::move(next);
        }
        return {"?", from};  // no setting of that duration within reach: never for ZZT's own
    }

    std::map<std::pair<int, std::uint8_t>, std::pair<std::string, int>> cache;
};

// A #play line being spelled: its text after "#play " and the octave and duration it has reached.
struct LineState {
    std::string text;
    int octave = 3;
    int duration = 1;
};

// The characters of one event from the state, and the state after it. False when no #play
// text makes the event (codes that no note letter reaches).
bool spellEvent(const Event &event, LineState &state, DurationSpeller &durations, std::string &text) {
    static const char *const tones[12] = {"c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "b"};
    std::string letters;
    int octave = state.octave;
    if (event.code == zzt::REST_CODE) {
        letters = "x";
    } else if (event.code >= zzt::FIRST_DRUM_CODE) {
        const int drum = event.code - zzt::FIRST_DRUM_CODE;
        if (drum == 3 || drum > 9) return false;  // "3" is the triplet sign: drum 3 has no digit
        letters = std::string(1, static_cast<char>('0' + drum));
    } else {
        const int tone = event.code & 0x0F;
        octave = event.code >> 4;
        if (tone < 12) {
            letters = tones[tone];
        } else if (tone == 12) {
            letters = "b#";  // a silent slot, one above b
        } else if (tone == 15) {
            letters = "c!";  // a silent slot, one below the next octave's c
            ++octave;
        } else {
            return false;
        }
        if (octave < 1 || octave > 6) return false;
    }
    text.clear();
    for (int o = state.octave; o < octave; ++o) text += '+';
    for (int o = state.octave; o > octave; --o) text += '-';
    const auto [change, setting] = durations.spell(state.duration, event.duration);
    if (change == "?") return false;
    text += change + letters;
    state.octave = octave;
    state.duration = setting;
    return true;
}

// Events spelled into #play lines of at most 42 characters, each as full as it goes: the text
// after "#play " of each line and the events it holds. False when an event cannot be spelled.
struct SpelledLine {
    std::string text;
    std::size_t first = 0;  // index of its first event
    std::size_t count = 0;
};

bool spellLines(const std::vector<Event> &events, std::size_t begin, std::size_t end, DurationSpeller &durations,
                std::vector<SpelledLine> &lines) {
    LineState state;
    SpelledLine line{"", begin, 0};
    std::string piece;
    for (std::size_t k = begin; k < end; ++k) {
        LineState tried = state;
        if (!spellEvent(events[k], tried, durations, piece)) return false;
        const std::size_t start = PLAY_WORD_LENGTH + (needsSpace(line.count > 0 ? line.text : piece) ? 1 : 0);
        if (line.count > 0 && (start + line.text.size() + piece.size() > zzt::EDITOR_LINE_WIDTH ||
                               line.count == static_cast<std::size_t>(zzt::PLAY_EVENT_LIMIT))) {
            lines.push_back(line);
            line = {"", k, 0};
            state = LineState();
            tried = state;
            spellEvent(events[k], tried, durations, piece);
        }
        line.text += piece;
        ++line.count;
        state = tried;
    }
    if (line.count > 0) lines.push_back(line);
    return true;
}

std::string playLine(const std::string &text) {
    return PLAY_WORD + std::string(needsSpace(text) ? " " : "") + text + zzt::LINE_END;
}

std::string idleLines(std::int64_t idles) {
    std::string text;
    while (idles > 0) {
        const std::int64_t count = std::min<std::int64_t>(idles, IDLES_PER_LINE);
        for (std::int64_t i = 0; i < count; ++i) text += "/i";
        text += zzt::LINE_END;
        idles -= count;
    }
    return text;
}

// ---- The code as given ------------------------------------------------------------------------

// What the code does, statement by statement as the object runs it from byte 0.
struct Step {
    enum Kind { Play, Cycle, Idle } kind;
    std::size_t first = 0, count = 0;  // Play: its events
    std::string text;                  // Play: the text as written; Cycle: the line spelled anew
};

struct GivenCode {
    std::string name;  // the first line when it names the object, with its CR
    std::vector<Event> events;
    std::vector<Step> steps;
};

// Reads the code as the object runs it. Empty refusal when it can be rewritten.
std::string readGiven(const std::string &code, GivenCode &given) {
    zzt::RefusedLine line;
    if (!zzt::checkMusicCode(code, line)) {
        return "--compact needs code that velmora-preview can play, and line " + std::to_string(line.number) + " is " +
               line.why + ".";
    }
    for (const zzt::PlacedStatement &placed : zzt::codeStatements(code)) {
        const zzt::LineKind kind = placed.statement.kind;
        const std::string number = std::to_string(placed.line);
        if (kind == zzt::LineKind::Label) {
            return "--compact cannot keep line " + number +
                   ", a label: other objects can send the object there, and the rewrite moves every line.";
        }
        if (kind == zzt::LineKind::Comment) {
            return "--compact cannot keep line " + number +
                   ", a comment: #restore in another object turns it into a label, and the rewrite moves every line.";
        }
    }
    if (!code.empty() && code[0] == '@') given.name = code.substr(0, code.find(zzt::LINE_END) + 1);
    for (std::size_t position = 0; position < code.size();) {
        const zzt::Statement statement = zzt::readStatement(code, position);
        switch (statement.kind) {
            case zzt::Statement::Play: {
                const std::string text = code.substr(statement.textStart, statement.textLength);
                const zzt::PlayEvents played = zzt::translatePlay(text);
                if (played.length % 2 != 0) return "--compact cannot keep a #play line of more than 127 events.";
                Step step{Step::Play, given.events.size(), std::size_t(played.length / 2), text};
                for (int k = 0; k < played.length; k += 2) given.events.push_back({played.bytes[k], played.bytes[k + 1]});
                given.steps.push_back(step);
                break;
            }
            case zzt::Statement::Cycle:
                // Spelled anew too, so that no line of it outgrows the editor: "#cycle 4" for
                // "#CYCLE    4", and "#cycle" for a value ZZT passes over (0, none, or past 16
                // bits). It stays one command of the turn.
                given.steps.push_back({Step::Cycle, 0, 0,
                                       statement.cycle >= 1 ? "#cycle " + std::to_string(statement.cycle) : "#cycle"});
                break;
            case zzt::Statement::Idle: given.steps.push_back({Step::Idle, 0, 0, ""}); break;
            case zzt::Statement::Restart:
                return "--compact cannot rewrite code that loops (#restart): give --loop instead, which loops the "
                       "compacted code.";
            case zzt::Statement::End: return "";  // what follows is never reached
            default: break;
        }
        position = statement.next;
    }
    return "";
}

// The lines spelled anew where they stand: every turn queues the same events as before (a line
// too long for the editor split into several in the same turn), so every speed plays the same.
bool respelled(const GivenCode &given, DurationSpeller &durations, std::string &code) {
    code = given.name;
    std::int64_t idles = 0;
    for (const Step &step : given.steps) {
        if (step.kind == Step::Idle) {
            ++idles;
            continue;
        }
        code += idleLines(idles);
        idles = 0;
        if (step.kind == Step::Cycle) {
            code += step.text + zzt::LINE_END;
            continue;
        }
        std::vector<SpelledLine> lines;
        if (!spellLines(given.events, step.first, step.first + step.count, durations, lines)) return false;
        const std::string written = playLine(step.text);
        std::string spelled;
        for (const SpelledLine &line : lines) spelled += playLine(line.text);
        // A line that yields no events is left out: it queues nothing.
        if (step.count > 0) code += written.size() <= spelled.size() && written.size() <= zzt::EDITOR_LINE_WIDTH + 1 ? written : spelled;
    }
    code += idleLines(idles);
    return true;
}

// ---- The rewritten turns ---------------------------------------------------------------------

// The lines laid into turns of cycle C at speed 4, the next turn always on the last grid tick
// before the queue would run dry. Eager: each turn queues what fits, for the fewest turns.
// Lazy: only what must be queued before the next turn, as velmora paces its own code, so that
// at the faster speeds, where the turns come sooner, the queue overflows no more than the code
// as given does. False when the queue cannot be kept fed that way.
bool scheduled(const GivenCode &given, const std::vector<SpelledLine> &lines, int cycle, int fill, int lead,
               bool eager, bool keepCycle, std::string &code) {
    const std::vector<Event> &events = given.events;
    // Each event's first and last tick of sound: back to back from tick 1.
    std::vector<std::int64_t> starts(events.size() + 1);
    starts[0] = 1;
    for (std::size_t k = 0; k < events.size(); ++k) starts[k + 1] = starts[k] + ticksOf(events[k]);
    // The event sounding at a tick (the count of events started by then).
    auto started = [&](std::int64_t tick) {
        return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end() - 1, tick) - starts.begin());
    };
    const std::int64_t step = TIMER_TICKS_PER_GAME_TICK * cycle;
    // ZZT's random start can bring the second turn, and all after it, this much earlier.
    const std::int64_t early = TIMER_TICKS_PER_GAME_TICK * (cycle - 1);

    const std::string cycleLine = "#cycle " + std::to_string(cycle) + zzt::LINE_END;
    code = given.name + cycleLine;
    std::size_t next = 0;    // the next line to queue
    std::size_t queued = 0;  // events queued so far
    for (std::int64_t tick = 0; next < lines.size();) {
        // The earliest this turn can come: the queue then holds the most.
        const std::int64_t earliest = tick == 0 ? 0 : std::max<std::int64_t>(0, tick - early);
        const std::size_t playedEarliest = tick == 0 ? 0 : started(earliest);
        int plays = 0;
        while (next < lines.size() && plays < PLAYS_PER_TURN) {
            if (!eager && plays > 0 && starts[queued] - 1 - lead >= tick + step) break;
            const std::size_t unplayed = queued - std::min(queued, playedEarliest);
            if (2 * (unplayed + lines[next].count) > static_cast<std::size_t>(std::min(fill, QUEUE_LIMIT))) break;
            code += playLine(lines[next].text);
            queued += lines[next].count;
            ++next;
            ++plays;
        }
        if (plays == 0) return false;
        if (next == lines.size()) {
            // Queued in one turn: the object never idles, and its cycle does not matter.
            if (tick == 0 && !keepCycle) code.erase(given.name.size(), cycleLine.size());
            break;
        }
        // The queue's last event sounds to this tick; the next turn must come by then.
        const std::int64_t dry = starts[queued] - 1 - lead;
        const std::int64_t nextTurn = dry / step * step;
        if (nextTurn <= tick) return false;
        code += idleLines((nextTurn - tick) / step);
        tick = nextTurn;
    }
    return true;
}

// ---- The check --------------------------------------------------------------------------------

struct Heard {
    zzt::Pass atFour;
    std::vector<zzt::Summary> speeds;  // speeds 1 to 8, from the preview's start
    bool rangesKnown = false;
    zzt::Ranges ranges;                // at speed 4, over every start ZZT can give
    std::string code;
};

Heard hear(const std::string &code) {
    Heard heard;
    heard.code = code;
    heard.atFour = zzt::runPass(code, PLAN_SPEED, true);
    for (int speed = 1; speed <= zzt::SLOWEST_SPEED; ++speed) {
        heard.speeds.push_back(speed == PLAN_SPEED ? heard.atFour.summary : zzt::runPass(code, speed, false).summary);
    }
    return heard;
}

bool sameChanges(const std::vector<zzt::SpeakerChange> &a, const std::vector<zzt::SpeakerChange> &b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (a[k].tick != b[k].tick || a[k].setting != b[k].setting) return false;
    }
    return true;
}

// The WAV at speed 4 is made from the speaker's changes and the play time alone: the same
// changes on the same ticks and the same play time give the same file, byte for byte. At the
// other speeds, from the preview's start: no more drops and no more gaps.
bool playsTheSame(const Heard &given, const std::string &candidate) {
    const Heard heard = hear(candidate);
    if (heard.atFour.summary.ticks != given.atFour.summary.ticks ||
        !sameChanges(heard.atFour.changes, given.atFour.changes)) {
        return false;
    }
    for (std::size_t k = 0; k < heard.speeds.size(); ++k) {
        if (heard.speeds[k].linesDropped > given.speeds[k].linesDropped || heard.speeds[k].gaps > given.speeds[k].gaps) {
            return false;
        }
    }
    return true;
}

// At speed 4, over every start ZZT can give: no more drops and no more gaps at worst, and the
// same sound at every start where the code as given has it. This takes a pass for each start
// that can differ.
bool playsTheSameFromEveryStart(Heard &given, const std::string &candidate) {
    if (!given.rangesKnown) {
        given.ranges = zzt::startRanges(given.code, PLAN_SPEED);
        given.rangesKnown = true;
    }
    const zzt::Ranges ranges = zzt::startRanges(candidate, PLAN_SPEED);
    return ranges.dropped.high <= given.ranges.dropped.high && ranges.gaps.high <= given.ranges.gaps.high &&
           (!given.ranges.soundsTheSame || ranges.soundsTheSame);
}

}  // namespace

CompactedCode compactCode(const std::string &code, bool keepLoopGrid) {
    GivenCode given;
    const std::string refusal = readGiven(code, given);
    if (!refusal.empty()) return refused(refusal);
    Heard heard = hear(code);
    DurationSpeller durations;

    // The candidates, smallest first; the code as given is the last resort.
    std::vector<std::pair<std::string, int>> candidates;
    std::string same;
    if (respelled(given, durations, same)) candidates.emplace_back(same, 0);

    // Turns of their own need code that plays its events back to back at speed 4 and whose
    // object is done when the sound ends, as velmora's is.
    const zzt::Summary &four = heard.atFour.summary;
    std::vector<SpelledLine> lines;
    if (four.linesDropped == 0 && four.gaps == 0 && !heard.atFour.changes.empty() &&
        heard.atFour.changes.back().tick == four.ticks &&
        spellLines(given.events, 0, given.events.size(), durations, lines)) {
        const std::uint64_t soundTicks = four.ticks - 1;
        for (const int cycle : CYCLES) {
            if (keepLoopGrid && soundTicks % std::uint64_t(TIMER_TICKS_PER_GAME_TICK * cycle) != 0) continue;
            for (const auto &[fill, lead] : MARGINS) {
                for (const bool eager : {true, false}) {
                    std::string rewritten;
                    if (scheduled(given, lines, cycle, fill, lead, eager, keepLoopGrid, rewritten)) {
                        candidates.emplace_back(rewritten, cycle);
                    }
                }
            }
        }
    }
    // Smallest first, and among equal sizes in the order made: as given, or once looped, since
    // the loop's idle moves come at the rewrite's own cycle. A candidate is weighed by the loop
    // planned for it, which takes a pass of it, only as it comes up: until then by its own size
    // and the #restart that the loop adds at least (a candidate holds no #end for the loop to
    // take away). Only one that is about to be taken is looped in full, with the check that
    // plays the loop.
    const std::size_t restartLine = std::string("#restart").size() + 1;
    auto size = [keepLoopGrid](const std::string &text) {
        if (!keepLoopGrid) return text.size();
        const LoopedCode looped = plannedLoop(text);
        return looped.made ? looped.code.size() : std::string::npos;
    };
    using Weighed = std::tuple<std::size_t, std::size_t, bool>;  // size or less, candidate, exact
    std::priority_queue<Weighed, std::vector<Weighed>, std::greater<Weighed>> order;
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        const std::size_t bytes = candidates[k].first.size();
        order.emplace(keepLoopGrid ? bytes + restartLine : bytes, k, !keepLoopGrid);
    }
    const LoopedCode givenLoop = keepLoopGrid ? loopCode(code) : LoopedCode();
    const std::size_t givenSize = !keepLoopGrid ? code.size() : givenLoop.made ? givenLoop.code.size() : std::string::npos;

    CompactedCode result;
    result.made = true;
    result.code = code;
    int startChecks = 0;
    while (!order.empty()) {
        const auto [bytes, index, exact] = order.top();
        order.pop();
        if (!exact) {
            order.emplace(size(candidates[index].first), index, true);
            continue;
        }
        const auto &[candidate, cycle] = candidates[index];
        if (bytes >= givenSize) break;
        // The code's own turns, respelled, are checked every time; turns of the rewrite's own
        // only so many times, the smallest first.
        if (cycle != 0 && startChecks == START_CHECKS) continue;
        // Every line a candidate is made of fits the editor: the #play lines and idle lines are
        // laid out to 42 characters, and the #cycle lines are spelled anew.
        if (!playsTheSame(heard, candidate)) continue;
        if (keepLoopGrid && !loopCode(candidate).made) continue;
        if (cycle != 0) ++startChecks;
        if (!playsTheSameFromEveryStart(heard, candidate)) continue;
        result.code = candidate;
        result.cycle = cycle;
        break;
    }
    return result;
}

}  // namespace world
