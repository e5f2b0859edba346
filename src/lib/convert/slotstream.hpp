// Turns the rows of one pattern into timed events for the play-code writer.
#ifndef VELMORA_LIB_CONVERT_SLOTSTREAM_HPP
#define VELMORA_LIB_CONVERT_SLOTSTREAM_HPP

#include <cstdint>

#include "lib/convert/timing.hpp"
#include "lib/mod/song.hpp"

constexpr int MAX_SLOTS = 256;  // 64 rows of 4 time units at the slowest speed

// The slot stream of one pattern: slot k is time unit k. A pitch or NOTE_REST begins an event
// there, NOTE_HOLD continues the event of the slot before.
struct NoteSpan {
    std::uint16_t length;  // slots in use from slot 0; at most MAX_SLOTS
    NoteCode slots[MAX_SLOTS];
};

// Writes the stream through writeNotes, one event per piece: a hold in slot 0 becomes a rest,
// silence lasting four or more units from its first rest becomes one rest, and each run is
// split, longest first, into lengths of EASY_DURATIONS. May change span->slots. The caller
// guarantees length <= MAX_SLOTS and codes from -1 to 60; an empty stream writes nothing.
void convertPattern(NoteSpan *span);

// Builds the stream of one chosen channel, the first half of buffer, and writes it: each row
// lasts 4, 2 or 1 units at slow, normal or fast speed, its code followed by holds.
void convertPattern1(const PatternBuffer *buffer, SpeedMode speed);

// Builds the stream of two channels and writes it: the two halves alternate unit by unit, a row
// of each at slow speed, once each at normal speed, and at fast speed slot k is row k of the
// first channel when k is even and of the second when it is odd. First replaces every hold in
// buffer, in place, by the code of the row before it in its channel (a hold on row 0 by a rest),
// so that every slot is an event of its own; a buffer converted again is left as it is.
void convertPattern2(PatternBuffer *buffer, SpeedMode speed);

#endif
