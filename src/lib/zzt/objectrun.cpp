#include "lib/zzt/objectrun.hpp"

#include <algorithm>
#include <utility>

#include "lib/zzt/oopreader.hpp"

namespace zzt {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The value of #cycle: decimal digits after optional spaces. A value that ZZT's 16-bit
// cycle cannot hold counts as missing, as one without digits does.
std::int16_t cycleValue(const std::string &code, std::size_t from, std::size_t end) {
    while (from < end && code[from] == ' ') ++from;
    long value = 0;
    bool digits = false;
    for (; from < end && isDigit(code[from]); ++from) {
        digits = true;
        value = value * 10 + (code[from] - '0');
        if (value > 32767) return 0;
    }
    return digits ? static_cast<std::int16_t>(value) : std::int16_t(0);
}

Statement command(const std::string &code, const OopStatement &read) {
    Statement statement;
    statement.next = read.next;
    statement.commands = read.commandsCounted;
    const std::string &word = read.command;
    if (read.guard != OopStatement::Guard::None) {
        statement.kind = Statement::Refused;
        statement.refusal = "a command that runs only when a condition holds (#if) or a move is blocked (#try), "
                            "which the preview cannot know";
    } else if (word == "PLAY") {
        statement.kind = Statement::Play;
        statement.textStart = read.commandEnd;
        statement.textLength = std::min(read.end - read.commandEnd, PLAY_TEXT_LIMIT);
    } else if (word == "CYCLE") {
        statement.kind = Statement::Cycle;
        statement.cycle = cycleValue(code, read.commandEnd, read.end);
    } else if (word == "END") {
        statement.kind = Statement::End;
    } else if (word == "RESTART") {
        statement.kind = Statement::Restart;
    } else {
        statement.kind = Statement::Refused;
        statement.refusal = "a command the preview does not run (it runs #cycle, #play, #end and #restart)";
    }
    return statement;
}

// "/i" or "?i", upper or lower case: the direction word is "I" alone. The move ends the turn
// and the next turn starts right after the i, on the same line unless a CR follows (then it is
// consumed with it): "/i/i" is two turns, "/i#play c" plays on the next turn, and a NUL there
// halts the object.
Statement move(const std::string &code, const OopStatement &read) {
    Statement statement;
    const std::size_t position = read.start;
    const bool idle = read.end == position + 2 && (code[position + 1] == 'i' || code[position + 1] == 'I');
    statement.next = read.next;
    if (!idle) {
        statement.kind = Statement::Refused;
        statement.refusal = "a move other than /i and ?i";
        return statement;
    }
    statement.kind = Statement::Idle;
    return statement;
}

}  // namespace

Statement readStatement(const std::string &code, std::size_t position) {
    const OopStatement read = readOopStatement(code, position);
    Statement statement;
    statement.next = read.next;
    switch (read.kind) {
        case LineKind::Command: return command(code, read);
        case LineKind::Move: return move(code, read);
        case LineKind::Halt: statement.kind = Statement::End; break;
        case LineKind::Blank:
        case LineKind::Label:
        case LineKind::Comment:
        case LineKind::Name: statement.kind = Statement::Skipped; break;
        case LineKind::Text:
            statement.kind = Statement::Refused;
            statement.refusal = "a text line, which ZZT would show as a message";
            break;
    }
    return statement;
}

bool checkMusicCode(const std::string &code, RefusedLine &refused) {
    std::size_t lineStart = 0;
    int lineNumber = 1;
    bool nulOnLine = false;  // a NUL has ended a line for ZZT since the line began
    for (std::size_t position = 0; position < code.size();) {
        const Statement statement = readStatement(code, position);
        if (statement.kind == Statement::Refused) {
            refused.number = lineNumber;
            refused.text = codeLine(code, lineStart);
            refused.afterNul = nulOnLine;
            refused.why = statement.refusal;
            return false;
        }
        for (; position < statement.next; ++position) {
            if (code[position] == LINE_END) {
                lineStart = position + 1;
                ++lineNumber;
                nulOnLine = false;
            } else if (code[position] == NUL) {
                nulOnLine = true;
            }
        }
    }
    return true;
}

MusicObject::MusicObject(std::string code, std::uint64_t restarts) : code(std::move(code)), restartsLeft(restarts) {}

void MusicObject::moveTo(const Place &place) {
    instruction = place.instruction;
    stepCycle = place.cycle;
    current = place.state;
    restartsLeft = place.restartsLeft;
    restarted = place.restarted;
}

bool MusicObject::dueOn(std::uint16_t currentTick) const {
    return stepCycle != 0 && currentTick % stepCycle == MUSIC_OBJECT_STAT % stepCycle;
}

MusicObject::Turn MusicObject::runTurn(SoundQueue &queue) {
    Turn turn;
    int commands = 0;
    while (current == State::Running) {
        // Running off the end of the code halts the object, as #end does.
        if (instruction >= code.size()) {
            current = State::Halted;
            break;
        }
        const Statement statement = readStatement(code, instruction);
        instruction = statement.next;
        commands += statement.commands;
        switch (statement.kind) {
            case Statement::Play: {
                const PlayEvents events = translatePlay(code.substr(statement.textStart, statement.textLength));
                switch (queue.play(events)) {
                    case SoundQueue::Queued::Started: ++turn.started; break;
                    case SoundQueue::Queued::Appended: ++turn.appended; break;
                    case SoundQueue::Queued::Dropped:
                        turn.droppedMask |= std::uint64_t(1) << (turn.started + turn.appended + turn.dropped);
                        ++turn.dropped;
                        turn.droppedLines.push_back({events, queue.ticksQueued()});
                        break;
                    case SoundQueue::Queued::Nothing: break;
                }
                break;
            }
            case Statement::Cycle:
                if (statement.cycle >= 1) stepCycle = statement.cycle;
                break;
            case Statement::End: current = State::Halted; break;
            case Statement::Restart:
                // The code that runs from byte 0 in the same turn shares the turn's command
                // limit with the #restart, which counted as a command above.
                if (restartsLeft == 0) {
                    current = State::Restarted;
                } else {
                    --restartsLeft;
                    ++restarted;
                    instruction = 0;
                }
                break;
            case Statement::Idle: return turn;
            case Statement::Skipped: break;
            // Checked code has none; ZZT would stop the turn to show a message or an error.
            case Statement::Refused: current = State::Halted; break;
        }
        if (commands >= COMMANDS_PER_TURN) break;
    }
    return turn;
}

}  // namespace zzt
