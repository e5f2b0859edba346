// Music code rewritten into fewer bytes that ZZT plays the same.
//
// What the speaker plays depends only on the events that reach the sound queue, in order, as
// long as the queue never runs dry between two of them and drops no line: it plays them back
// to back from the tick after the first line is queued. The rewrite keeps the events and
// changes everything else:
//   - the events are spelled anew, each with the fewest characters from the octave and the
//     duration the line has reached (a #play line starts at octave 3 with duration 1), and
//     laid into #play lines of at most 42 characters, as full as they go;
//   - the object's turns come every C game ticks (#cycle C, C dividing 420), and on each turn
//     it queues as many lines as the queue takes, then idles until the turn on which the queue
//     is about to run dry, so the code has few turns and few idle moves.
// Each candidate (cycle, how full the queue is kept, how early the next turn comes) is run
// through ZZT's model of playback at every game speed next to the code as given, and the smallest
// one is taken that plays exactly the same at speed 4 (the same speaker changes on the same
// ticks, so the same WAV) and drops no more lines and leaves no more gaps at every other speed.
// The plan also holds when ZZT's random start brings the object's second turn up to C - 1 game
// ticks early, which moves every later turn with it. Where no such rewrite exists (the code
// drops lines or leaves gaps at speed 4, or idles after its sound ends), the lines are only
// spelled anew where they stand, turn for turn, which plays the same at every speed.
#ifndef VELMORA_WORLD_COMPACTCODE_HPP
#define VELMORA_WORLD_COMPACTCODE_HPP

#include <cstddef>
#include <string>

namespace world {

struct CompactedCode {
    bool made = false;
    std::string code;        // made: as stored (a CR after each line); the code as given when
                             // nothing smaller keeps the sound
    std::string refusal;     // not made: why, as one or more sentences
    int cycle = 0;           // made: the cycle of the rewritten turns; 0 when the turns are the
                             // code's own
};

// code as stored, ending with a CR. Refused: code the preview cannot run, and code whose
// lines other objects could reach or change (labels, comments), or that loops (#restart).
// keepLoopGrid: the code will be looped; the rewrite then keeps to cycles whose turns fall on
// the tick where its sound ends, so that the loop needs no longer rest than before.
CompactedCode compactCode(const std::string &code, bool keepLoopGrid);

}  // namespace world

#endif
