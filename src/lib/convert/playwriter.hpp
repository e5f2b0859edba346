// Turns timed events into ZZT-OOP #play lines.
#ifndef VELMORA_LIB_CONVERT_PLAYWRITER_HPP
#define VELMORA_LIB_CONVERT_PLAYWRITER_HPP

#include <cstdint>
#include <cstdio>
#include <string>

#include "lib/convert/timing.hpp"
#include "lib/mod/song.hpp"

constexpr int MAX_LINE_LENGTH = 42;  // longest output line, line end not counted
constexpr int UNITS_PER_IDLE = 8;    // time units one "/i" move waits: a quarter note, "q"

extern const char *const NOTE_CODES[12];

// The writer's state, shared by every call of the run. A line break resets octave and
// lastDuration; pendingTime is drained only in steps of UNITS_PER_IDLE.
extern std::int8_t octave;          // relative octave in effect on the current line, -2 to +2
extern std::uint8_t lastDuration;   // duration in effect on the current line; 1 ("t") on a new line
extern std::int8_t lineLength;      // characters on the current line; 42 at start, so the first call breaks
extern std::uint16_t pendingTime;   // time units written that no idle move has paced yet

// Where the ZZT-OOP text goes (standard output unless the run names a file), and how many
// bytes of it have been written, each line end counted as one. The writer collects the text
// in a buffer of its own and hands it to playOutput in large blocks: the bytes counted but not
// yet handed over are those that flushPlayText() passes on.
extern std::FILE *playOutput;
extern std::uint32_t playBytesWritten;

// When set, the text is appended to this string instead of going to playOutput: the code of a
// conversion held in memory, as a program that only measures it wants it.
extern std::string *playCapture;

// Puts the writer back in its state at program start, as for a run of its own; text not yet
// handed over is dropped.
void resetPlayWriter();

// Writes text that belongs to the ZZT-OOP code but not to a #play line: the header and the
// final line end.
void writePlayText(const char *text);

// Hands everything written so far to playOutput. Call it before playOutput changes, and before
// the stream is flushed or closed; a failed write shows in the stream's error indicator.
void flushPlayText();

// Duration 0: ends the current line, writes the idle moves owed and opens a new "#play " line;
// the note is ignored. Otherwise writes one event, a pitch 1 to 60 or NOTE_REST, on the
// current line or, if it does not fit in 42 characters, after a line break. The caller
// guarantees the ranges: note 0 to 60, duration 0 or a value of EASY_DURATIONS.
void writeNote(NoteCode note, std::uint8_t duration);

// One call of writeNote.
struct PlayNote {
    NoteCode note;
    std::uint8_t duration;
};

// Writes the events in turn, exactly as as many calls of writeNote would, at a fraction of
// their cost.
void writeNotes(const PlayNote *notes, int count);

#endif
