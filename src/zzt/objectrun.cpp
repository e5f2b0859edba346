/*
 * Reads stored ZZT-OOP code one statement at a time and runs the few commands that music needs.
 * readStatement turns the bytes at a position into a Statement that also says where the next one
 * starts; checkMusicCode and MusicObject::runTurn both step through the code with it, so they
 * agree on what a line means. The code should pass checkMusicCode first, since a refused statement
 * simply halts the object. Between turns the object keeps its position, its cycle and the restarts
 * left.
 */
#include "zzt/objectrun.hpp"

#include <algorithm>
#include <utility>

#include "zzt/ooptext.hpp"

namespace zzt {

namespace {

// The last line may lack its terminator; its end is then the end of the code.
std::size_t lineEnd(const std::string &code, std::size_t position) {
    const std::size_t end = code.find(LINE_END, position);
    return end == std::string::npos ? code.size() : end;
}

// Steps past the terminator, or stays at the end of the code, so the result is never beyond
// code.size().
std::size_t afterLine(const std::string &code, std::size_t position) {
    const std::size_t end = lineEnd(code, position);
    return end < code.size() ? end + 1 : end;
}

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
        // Checked after each digit, so a long row of digits cannot overflow. "40000" gives 0 at
        // its fifth digit, and runTurn then leaves the cycle as it was.
        if (value > 32767) return 0;
    }
    return digits ? static_cast<std::int16_t>(value) : std::int16_t(0);
}

Statement command(const std::string &code, std::size_t position) {
    Statement statement;
    const std::size_t end = lineEnd(code, position);
    statement.next = afterLine(code, position);
    std::size_t wordEnd = 0;
    const std::string word = commandWord(code.substr(position, end - position), &wordEnd);
    // commandWord counts from the '#', so its offset is shifted back to a position in the whole
    // code.
    const std::size_t after = position + wordEnd;
    if (word == "PLAY") {
        statement.kind = Statement::Play;
        statement.textStart = after;
        // Text beyond the limit is left out of the statement, but next still points past the
        // entire line, so the rest is not read as code.
        statement.textLength = std::min(end - after, PLAY_TEXT_LIMIT);
    } else if (word == "CYCLE") {
        statement.kind = Statement::Cycle;
        statement.cycle = cycleValue(code, after, end);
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

// "/i" or "?i", upper or lower case, followed by the end of the line or by another move.
Statement move(const std::string &code, std::size_t position) {
    Statement statement;
    const bool idle = position + 1 < code.size() && (code[position + 1] == 'i' || code[position + 1] == 'I');
    const std::size_t after = position + 2;
    // Looks at the character after the move without consuming it. "/i/i" is two statements, and
    // "/in" is refused.
    const bool endsWell = after >= code.size() || code[after] == LINE_END || code[after] == '/' || code[after] == '?';
    if (!idle || !endsWell) {
        statement.kind = Statement::Refused;
        statement.next = afterLine(code, position);
        statement.refusal = "a move other than /i and ?i";
        return statement;
    }
    statement.kind = Statement::Idle;
    // A line end is taken together with the move before it; otherwise it would be read as a blank
    // line of its own. When another move follows, next points at its first character.
    statement.next = after < code.size() && code[after] == LINE_END ? after + 1 : after;
    return statement;
}

}  // namespace

// The position must lie inside the code. The next position is always further on, which is what
// lets the callers' loops finish.
Statement readStatement(const std::string &code, std::size_t position) {
    switch (code[position]) {
        case '#': return command(code, position);
        case '/':
        case '?': return move(code, position);
        case LINE_END: {
            Statement blank;
            blank.next = position + 1;
            return blank;
        }
        case ':':
        case '\'':
        case '@': {
            Statement skipped;
            skipped.next = afterLine(code, position);
            return skipped;
        }
        default: {
            Statement text;
            text.kind = Statement::Refused;
            text.next = afterLine(code, position);
            text.refusal = "a text line, which ZZT would show as a message";
            return text;
        }
    }
}

bool checkMusicCode(const std::string &code, RefusedLine &refused) {
    std::size_t lineStart = 0;
    int lineNumber = 1;
    for (std::size_t position = 0; position < code.size();) {
        const Statement statement = readStatement(code, position);
        if (statement.kind == Statement::Refused) {
            refused.number = lineNumber;
            // The whole line is reported even when a later move on it is the refused one: for
            // "/i/n" the text is "/i/n", not "/n".
            refused.text = code.substr(lineStart, lineEnd(code, lineStart) - lineStart);
            refused.why = statement.refusal;
            return false;
        }
        position = statement.next;
        // A statement does not always end its line, so the line number goes up only when the byte
        // just passed is a line end.
        if (position > 0 && code[position - 1] == LINE_END) {
            lineStart = position;
            ++lineNumber;
        }
    }
    return true;
}

MusicObject::MusicObject(std::string code, std::uint64_t restarts) : code(std::move(code)), restartsLeft(restarts) {}

// The cycle is tested first because a remainder by 0 is undefined. With cycle 1 both remainders
// are 0, so the object is due on every tick.
bool MusicObject::dueOn(std::uint16_t currentTick) const {
    return stepCycle != 0 && currentTick % stepCycle == MUSIC_OBJECT_STAT % stepCycle;
}

// Runs until an idle move, a halt, a final restart or the command limit ends the turn, and returns
// how the queue took each #play. An object that is no longer running returns zero counts.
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
        // Moved on before the statement acts, so that a restart can set it back to 0 and the next
        // turn resumes after an idle move.
        instruction = statement.next;
        switch (statement.kind) {
            case Statement::Play: {
                ++commands;
                switch (queue.play(translatePlay(code.substr(statement.textStart, statement.textLength)))) {
                    case SoundQueue::Queued::Started: ++turn.started; break;
                    case SoundQueue::Queued::Appended: ++turn.appended; break;
                    case SoundQueue::Queued::Dropped: ++turn.dropped; break;
                    case SoundQueue::Queued::Nothing: break;
                }
                break;
            }
            case Statement::Cycle:
                ++commands;
                // A value below 1, which also stands for a missing or oversized number, changes
                // nothing but still counts as a command.
                if (statement.cycle >= 1) stepCycle = statement.cycle;
                break;
            case Statement::End: current = State::Halted; break;
            case Statement::Restart:
                // A command like any other: the code that runs from byte 0 in the same turn
                // shares the turn's command limit with it.
                ++commands;
                // With 2 restarts allowed the code runs three times, and the third #restart ends
                // the run as Restarted instead of Halted.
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
        // Blank lines, labels and comments do not count towards the limit. Without it, code that
        // restarts and never idles could use up all its restarts in one turn.
        if (commands >= COMMANDS_PER_TURN) break;
    }
    return turn;
}

}  // namespace zzt
