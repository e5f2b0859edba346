// Turns timed events into ZZT-OOP #play lines.
#ifndef VELMORA_LIB_CONVERT_PLAYWRITER_HPP
#define VELMORA_LIB_CONVERT_PLAYWRITER_HPP

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "lib/convert/timing.hpp"
#include "lib/mod/song.hpp"

constexpr int MAX_LINE_LENGTH = 42;  // longest output line, line end not counted
constexpr int UNITS_PER_IDLE = 8;    // time units one "/i" move waits: a quarter note, "q"

// The letters of the twelve notes of an octave, as #play spells them.
inline constexpr const char *NOTE_CODES[12] = {"c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "b"};

// One call of writeNote.
struct PlayNote {
    NoteCode note;
    std::uint8_t duration;
};

// The writer of one conversion, in the state of a run's start when made. It collects the text
// in a buffer of its own and hands it to its sink, a stream or a string, in large blocks: call
// flush() before the sink is read, flushed or closed. A failed write to a stream shows in the
// stream's error indicator. It validates nothing: its callers guarantee the ranges below.
class PlayWriter {
public:
    explicit PlayWriter(std::FILE *sink);
    explicit PlayWriter(std::string &sink);
    PlayWriter(const PlayWriter &) = delete;
    PlayWriter &operator=(const PlayWriter &) = delete;

    // Writes text that belongs to the ZZT-OOP code but not to a #play line: the header and the
    // final line end.
    void writeText(const char *text);

    // Duration 0: ends the current line, writes the idle moves owed and opens a new "#play "
    // line; the note is ignored. Otherwise writes one event, a pitch 1 to 60 or NOTE_REST, on
    // the current line or, if it does not fit in 42 characters, after a line break. The caller
    // guarantees the ranges: note 0 to 60, duration 0 or a value of EASY_DURATIONS.
    void writeNote(NoteCode note, std::uint8_t duration);

    // Writes the events in turn, exactly as as many calls of writeNote would, at a fraction of
    // their cost.
    void writeNotes(const PlayNote *notes, int count);

    // Hands everything written so far to the sink.
    void flush();

    // Bytes of text written, each line end counted as one, handed over or not.
    std::uint32_t bytesWritten() const { return written; }

    // The state that carries from one call to the next. A line break resets the octave and the
    // duration; the pending time is drained only in steps of UNITS_PER_IDLE.
    std::int8_t octave() const { return octaveNow; }          // relative octave on the current line, -2 to +2
    std::uint8_t lastDuration() const { return durationNow; }  // duration in effect; 1 ("t") on a new line
    std::int8_t lineLength() const { return lineNow; }         // characters on the line; 42 at start, so the first call breaks
    std::uint16_t pendingTime() const { return pending; }      // time units written that no idle move has paced yet

private:
    void handOver();
    void put(const char *text, std::size_t size);
    void breakLine();

    std::FILE *file = nullptr;     // the sink: a stream,
    std::string *text = nullptr;   // or a string
    std::unique_ptr<char[]> buffer;
    std::size_t buffered = 0;      // bytes of buffer not yet handed over
    std::uint32_t written = 0;
    std::int8_t octaveNow = 0;
    std::uint8_t durationNow = 1;
    std::int8_t lineNow = MAX_LINE_LENGTH;
    std::uint16_t pending = 0;
};

#endif
