// Turns the rows of one pattern into timed events for the play-code writer.
#ifndef VELMORA_LIB_CONVERT_SLOTSTREAM_HPP
#define VELMORA_LIB_CONVERT_SLOTSTREAM_HPP

#include <cstdint>

#include "lib/convert/playwriter.hpp"
#include "lib/convert/timing.hpp"
#include "lib/mod/song.hpp"

// The most slots a pattern makes: its most rows, of 4 time units at the slowest speed.
constexpr int MAX_SLOTS = 4 * MAX_PATTERN_ROWS;

// The slot stream of one pattern: slot k is time unit k. A pitch or NOTE_REST begins an event
// there, NOTE_HOLD continues the event of the slot before.
struct NoteSpan {
    std::uint16_t length;  // slots in use from slot 0; at most MAX_SLOTS
    NoteCode slots[MAX_SLOTS];
};

// The conversion validates nothing: its callers guarantee the ranges given here.
//
// Writes the stream to writer through writeNotes, one event per piece: a hold in slot 0 becomes
// a rest, silence lasting four or more units from its first rest becomes one rest, and each run
// is split, longest first, into lengths of EASY_DURATIONS. May change span->slots. The caller
// guarantees length <= MAX_SLOTS and codes from -1 to 60; an empty stream writes nothing.
void convertPattern(NoteSpan *span, PlayWriter &writer);

// Builds the stream of one channel's rows (1 to MAX_PATTERN_ROWS of them) and writes it: each
// row lasts 4, 2 or 1 units at slow, normal or fast speed, its code followed by holds.
void convertPattern1(const NoteCode *notes, int rows, SpeedMode speed, PlayWriter &writer);

// Builds the stream of two channels' rows and writes it: the two alternate unit by unit, a row
// of each at slow speed, once each at normal speed, and at fast speed slot k is row k of the
// first channel when k is even and of the second when it is odd; when rows is odd, the second
// channel's row past the last is a hold. First replaces every hold in both channels, in place,
// by the code of the row before it in its channel (a hold on row 0 by a rest), so that every
// slot is an event of its own; rows converted again are left as they are.
void convertPattern2(NoteCode *first, NoteCode *second, int rows, SpeedMode speed, PlayWriter &writer);

// Writes the ZZT-OOP text of the whole song: "#cycle 4", one group of #play lines per song
// position, each opened by a line break, and the final line end, all of it handed to the
// writer's sink before it returns. The song holds one channel, or two that are converted
// together; every position names one of its patterns. Two-channel patterns have their holds
// replaced as convertPattern2 does.
void convertSong(Song &song, SpeedMode speed, PlayWriter &writer);

#endif
