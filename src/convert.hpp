// Turns the rows of one pattern into timed events for the play-code writer.
#ifndef VELMORA_CONVERT_HPP
#define VELMORA_CONVERT_HPP

#include <cstdint>

#include "types.hpp"

constexpr int MAX_SLOTS = 256;  // 64 rows of 4 time units at the slowest speed

// The slot stream of one pattern: slot k is time unit k. A pitch or NOTE_REST begins an event
// there, NOTE_HOLD continues the event of the slot before.
struct NoteSpan {
    std::uint16_t length;  // slots in use from slot 0; at most MAX_SLOTS
    NoteCode slots[MAX_SLOTS];
};

// Writes the stream through writeNote, one call per piece: a hold in slot 0 becomes a rest,
// silence lasting four or more units from its first rest becomes one rest, and each run is
// split, longest first, into lengths of EASY_DURATIONS. Changes span->slots. The caller
// guarantees length <= MAX_SLOTS and codes from -1 to 60; an empty stream writes nothing.
void convertPattern(NoteSpan *span);

#endif
