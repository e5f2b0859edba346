// One ZZT object that plays music, run turn by turn as ZZT runs stat 1 of a board.
//
// The object's code is stored as ZZT stores it (every line ending in a CR) and read from a
// byte position, ZZT's "current instruction". What a music object may hold:
//   #play TEXT     queues TEXT's events (playcode); does not end the turn. "# play" and
//                  "#then play" are the same command; #if and #try are refused, since what
//                  they do depends on flags and the board
//   a NUL byte     where a statement starts, halts the object as the end of the code does
//   #cycle N       sets the cycle to N when N >= 1; does not end the turn
//   #end           halts the object
//   #restart       ZZT carries on from byte 0 in the same turn; a pass of the code ends here
//   /i  ?i         idle: ends the turn, the rest of the line waits for the next turn (a CR
//                  right after the i is consumed with it)
//   :label  'comment  @name  and empty lines: skipped, not counted as commands
// Anything else is refused: other commands, other moves, and text lines (which ZZT shows as
// messages, stopping the game when there are several).
#ifndef VELMORA_ZZT_OBJECTRUN_HPP
#define VELMORA_ZZT_OBJECTRUN_HPP

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/zzt/soundqueue.hpp"

namespace zzt {

constexpr int COMMANDS_PER_TURN = 33;           // the turn ends after the 33rd # command
constexpr std::int16_t DEFAULT_OBJECT_CYCLE = 3;  // a new object's cycle in ZZT
constexpr std::uint16_t CURRENT_TICK_WRAP = 420;  // CurrentTick runs 1 .. 420, then 1 again
constexpr int MUSIC_OBJECT_STAT = 1;             // the stat after the player

// One statement of the code, starting at a byte position.
struct Statement {
    enum Kind { Play, Cycle, End, Restart, Idle, Skipped, Refused };
    Kind kind = Skipped;
    std::size_t next = 0;     // where the code goes on after it
    std::size_t textStart = 0;   // Play: the text after the command word, at most
    std::size_t textLength = 0;  // PLAY_TEXT_LIMIT characters, the separating space included
    std::int16_t cycle = 0;      // Cycle: the value; 0 when missing or beyond 16 bits
    int commands = 0;            // command words read, each counting towards the turn's limit
    const char *refusal = nullptr;  // Refused: why, as a phrase about the line
};

// Reads the statement at position, which must be inside code, as oopreader reads it. code
// ends with a CR. End stands for a NUL byte too.
Statement readStatement(const std::string &code, std::size_t position);

// A line the preview cannot run.
struct RefusedLine {
    int number = 0;         // counting from 1
    std::string text;       // the whole line, without its CR
    bool afterNul = false;  // the refused part follows a NUL byte on the line
    const char *why = nullptr;
};

// Reads every statement of the code, reachable or not. False, with the first refused line in
// refused, when there is one.
bool checkMusicCode(const std::string &code, RefusedLine &refused);

class MusicObject {
public:
    enum class State { Running, Halted, Restarted };

    // A line the full queue dropped, and when it would have started had it been appended:
    // after the event sounding now and the whole events waiting behind it.
    struct DroppedLine {
        PlayEvents events;
        std::uint32_t wouldStartIn = 0;  // ticks from the turn's tick
    };

    // What a turn queued.
    struct Turn {
        int started = 0;   // lines that went into an idle queue
        int appended = 0;  // lines added behind the unplayed events
        int dropped = 0;   // lines dropped whole: the queue would have held more than 254 bytes
        // Bit i set: the turn's line i (counting the lines started, appended or dropped,
        // from 0) was dropped. A turn runs at most COMMANDS_PER_TURN lines.
        std::uint64_t droppedMask = 0;
        std::vector<DroppedLine> droppedLines;  // the dropped lines, in order
    };

    // Where the object stands: what its next turn depends on besides the code.
    struct Place {
        std::size_t instruction = 0;
        std::int16_t cycle = DEFAULT_OBJECT_CYCLE;
        State state = State::Running;
        std::uint64_t restartsLeft = 0;
        std::uint64_t restarted = 0;
        bool operator==(const Place &other) const {
            return instruction == other.instruction && cycle == other.cycle && state == other.state &&
                   restartsLeft == other.restartsLeft && restarted == other.restarted;
        }
    };

    // code as stored, ending with a CR (or empty), that checkMusicCode accepts. restarts: how
    // many times #restart goes back to byte 0, as in ZZT, before the object stops there in the
    // state Restarted.
    explicit MusicObject(std::string code, std::uint64_t restarts = 0);

    // Whether ZZT runs stat 1 on the game tick with this CurrentTick.
    bool dueOn(std::uint16_t currentTick) const;

    // Runs one turn from the current instruction until an idle, the command limit, #end, the
    // end of the code, or a #restart once the restarts are used up.
    Turn runTurn(SoundQueue &queue);

    State state() const { return current; }
    std::uint64_t restartsDone() const { return restarted; }
    std::int16_t cycle() const { return stepCycle; }

    Place place() const { return {instruction, stepCycle, current, restartsLeft, restarted}; }
    // Puts the object where place() said it stood, in the same code.
    void moveTo(const Place &place);

private:
    std::string code;
    std::size_t instruction = 0;  // byte position; ZZT's is 16 bits, this one takes longer code
    std::int16_t stepCycle = DEFAULT_OBJECT_CYCLE;
    State current = State::Running;
    std::uint64_t restartsLeft;
    std::uint64_t restarted = 0;
};

}  // namespace zzt

#endif
