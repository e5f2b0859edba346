#include "lib/convert/playwriter.hpp"

#include <cstring>

namespace {

// A #play line starts at the middle octave with thirty-second notes in effect.
constexpr std::uint8_t LINE_START_DURATION = 1;
constexpr char PLAY_COMMAND[] = "#play ";
constexpr int PLAY_COMMAND_LENGTH = sizeof PLAY_COMMAND - 1;

// A pacing line full of idle moves ("/i", 21 of them fill it exactly) and its line end. Its
// last 2n + 1 characters are n moves and the line end.
constexpr int IDLES_PER_LINE = MAX_LINE_LENGTH / 2;
constexpr char IDLE_LINE[] = "/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i\n";
static_assert(sizeof IDLE_LINE - 1 == 2 * IDLES_PER_LINE + 1, "IDLE_LINE is one full pacing line");

// The writer collects the text in its buffer and hands it to the sink in blocks of about
// BLOCK_SIZE bytes, so that the sink is called once for many lines instead of once for every
// event. The pieces of an event and a line break are copied as whole fields of fixed size,
// which may store a few bytes past the end of the text: what follows overwrites them, and they
// are never handed over. Past the block there is room for the largest field, so that a piece
// that starts within the block always fits.
constexpr std::size_t BLOCK_SIZE = 1 << 16;
constexpr std::size_t PIECE_ROOM = 64;
constexpr std::size_t BUFFER_SIZE = BLOCK_SIZE + PIECE_ROOM;

constexpr int textLength(const char *text) {
    int length = 0;
    while (text[length] != '\0') ++length;
    return length;
}

// Each piece of an event is copied as a whole field of its table, a fixed size the compiler
// turns into a single move, and counts for its length.
constexpr int FIELD_SIZE = 4;

// The duration code of every duration of EASY_DURATIONS, found by the duration itself.
struct DurationSpelling {
    char code[FIELD_SIZE];
    int length;
};

struct DurationTable {
    DurationSpelling spellings[EASY_DURATIONS[0] + 1];
};

constexpr DurationTable makeDurationTable() {
    DurationTable table{};
    for (int index = 0; index < DURATION_COUNT; ++index) {
        DurationSpelling &spelling = table.spellings[EASY_DURATIONS[index]];
        spelling.length = textLength(DURATION_CODES[index]);
        for (int i = 0; i < spelling.length; ++i) spelling.code[i] = DURATION_CODES[index][i];
    }
    return table;
}

constexpr DurationTable DURATIONS = makeDurationTable();

// The letters of every note code, "x" for a rest, and the octave a pitch sounds in, counted
// from the middle one (-2 to +2).
struct NoteSpelling {
    char letters[2];
    int length;
    int octave;
};

struct NoteTable {
    NoteSpelling spellings[NOTE_HIGHEST + 1];
};

constexpr NoteTable makeNoteTable() {
    NoteTable table{};
    table.spellings[NOTE_REST] = {{'x', '\0'}, 1, 0};
    for (int note = 1; note <= NOTE_HIGHEST; ++note) {
        const char *name = NOTE_CODES[(note - 1) % 12];
        const int length = textLength(name);
        table.spellings[note] = {{name[0], length == 2 ? name[1] : '\0'}, length, (note - 1) / 12 - 2};
    }
    return table;
}

constexpr NoteTable NOTES = makeNoteTable();

// The octave signs that lead from one octave to another, by the step from -4 (four octaves
// down, "----") to +4 ("++++"); entry 4 is the empty step.
constexpr int LARGEST_STEP = 4;

struct OctaveSteps {
    char signs[FIELD_SIZE];
    int length;
};

struct OctaveStepTable {
    OctaveSteps steps[2 * LARGEST_STEP + 1];
};

constexpr OctaveStepTable makeOctaveStepTable() {
    OctaveStepTable table{};
    for (int step = -LARGEST_STEP; step <= LARGEST_STEP; ++step) {
        OctaveSteps &entry = table.steps[step + LARGEST_STEP];
        entry.length = step < 0 ? -step : step;
        for (int i = 0; i < entry.length; ++i) entry.signs[i] = step < 0 ? '-' : '+';
    }
    return table;
}

constexpr OctaveStepTable OCTAVE_STEPS = makeOctaveStepTable();

// What an event adds to a line when neither the line breaks nor the duration changes: the
// octave signs from the octave in effect to the note's, and its letters (a rest keeps the
// octave and is "x" alone), in one field. The entries of one octave in effect make a row of
// ROW_SIZE, found by its first index: ((octave in effect) + 2) * ROW_SIZE.
constexpr int ROW_SIZE = 64;
static_assert(NOTE_HIGHEST < ROW_SIZE, "a row holds every note code");

struct NoteStep {
    char text[8];
    int length;
    int nextRow;  // the row of the octave in effect after the event
};

struct NoteStepTable {
    NoteStep steps[5 * ROW_SIZE];
};

constexpr int rowOf(int octave) { return (octave + 2) * ROW_SIZE; }

constexpr NoteStepTable makeNoteStepTable() {
    NoteStepTable table{};
    for (int from = -2; from <= 2; ++from) {
        for (int note = 0; note <= NOTE_HIGHEST; ++note) {
            const NoteSpelling &letters = NOTES.spellings[note];
            const int target = note == NOTE_REST ? from : letters.octave;
            const OctaveSteps &signs = OCTAVE_STEPS.steps[target - from + LARGEST_STEP];
            NoteStep &step = table.steps[rowOf(from) + note];
            for (int i = 0; i < signs.length; ++i) step.text[i] = signs.signs[i];
            for (int i = 0; i < letters.length; ++i) step.text[signs.length + i] = letters.letters[i];
            step.length = signs.length + letters.length;
            step.nextRow = rowOf(target);
        }
    }
    return table;
}

constexpr NoteStepTable NOTE_STEPS = makeNoteStepTable();
static_assert(LARGEST_STEP + 2 <= sizeof NoteStep{}.text, "the longest step fits its field");

// What a line break writes when it owes fewer idle moves than fill a pacing line, by their
// number: the line end, that many moves and their line end (none for 0), and "#play ".
constexpr int BREAK_FIELD_SIZE = 64;

struct BreakText {
    char text[BREAK_FIELD_SIZE];
    int length;
};

struct BreakTable {
    BreakText breaks[IDLES_PER_LINE];
};

constexpr BreakTable makeBreakTable() {
    BreakTable table{};
    for (int moves = 0; moves < IDLES_PER_LINE; ++moves) {
        BreakText &entry = table.breaks[moves];
        entry.text[entry.length++] = '\n';
        for (int i = 0; i < moves; ++i) {
            entry.text[entry.length++] = '/';
            entry.text[entry.length++] = 'i';
        }
        if (moves != 0) entry.text[entry.length++] = '\n';
        for (int i = 0; i < PLAY_COMMAND_LENGTH; ++i) entry.text[entry.length++] = PLAY_COMMAND[i];
    }
    return table;
}

constexpr BreakTable BREAKS = makeBreakTable();
static_assert(1 + 2 * (IDLES_PER_LINE - 1) + 1 + PLAY_COMMAND_LENGTH <= BREAK_FIELD_SIZE, "every break fits its field");
static_assert(BREAK_FIELD_SIZE <= PIECE_ROOM, "a break's field fits past the block");

}  // namespace

PlayWriter::PlayWriter(std::FILE *sink) : file(sink), buffer(new char[BUFFER_SIZE]) {}

PlayWriter::PlayWriter(std::string &sink) : text(&sink), buffer(new char[BUFFER_SIZE]) {}

void PlayWriter::handOver() {
    if (buffered != 0) {
        if (text != nullptr) {
            text->append(buffer.get(), buffered);
        } else {
            std::fwrite(buffer.get(), 1, buffered, file);
        }
    }
    buffered = 0;
}

// Appends a piece of text whose length is known, handing over every block it fills.
void PlayWriter::put(const char *piece, std::size_t size) {
    written += static_cast<std::uint32_t>(size);
    while (size > BUFFER_SIZE - buffered) {
        const std::size_t part = BUFFER_SIZE - buffered;
        std::memcpy(buffer.get() + buffered, piece, part);
        buffered += part;
        handOver();
        piece += part;
        size -= part;
    }
    std::memcpy(buffer.get() + buffered, piece, size);
    buffered += size;
}

// Ends the line, paces the time written so far with idle moves (21 to a line, which fill
// it exactly) and opens a fresh #play line.
void PlayWriter::breakLine() {
    octaveNow = 0;
    durationNow = LINE_START_DURATION;
    const int moves = pending / UNITS_PER_IDLE;
    pending = static_cast<std::uint16_t>(pending % UNITS_PER_IDLE);
    const BreakText &last = BREAKS.breaks[moves % IDLES_PER_LINE];
    if (moves < IDLES_PER_LINE) {
        // The whole break in one copy of its field.
        if (buffered > BLOCK_SIZE) handOver();
        std::memcpy(buffer.get() + buffered, last.text, BREAK_FIELD_SIZE);
        buffered += static_cast<std::size_t>(last.length);
        written += static_cast<std::uint32_t>(last.length);
    } else {
        // The line end, the full pacing lines, then the rest of the break after its line end.
        put("\n", 1);
        for (int line = 0; line < moves / IDLES_PER_LINE; ++line) put(IDLE_LINE, sizeof IDLE_LINE - 1);
        put(last.text + 1, static_cast<std::size_t>(last.length - 1));
    }
    lineNow = PLAY_COMMAND_LENGTH;
}

void PlayWriter::writeText(const char *piece) { put(piece, std::strlen(piece)); }

void PlayWriter::flush() { handOver(); }

void PlayWriter::writeNote(NoteCode note, std::uint8_t duration) {
    const NoteSpelling &letters = NOTES.spellings[note];
    const DurationSpelling &spelling = DURATIONS.spellings[duration];
    // A rest sounds in no octave, so it keeps the one in effect.
    const int target = note == NOTE_REST ? octaveNow : letters.octave;

    // What the event adds to the current line, measured before anything is written. Duration
    // 0 breaks the line whatever it costs.
    const OctaveSteps *steps = &OCTAVE_STEPS.steps[target - octaveNow + LARGEST_STEP];
    int cost = letters.length + steps->length;
    if (duration != durationNow) cost += spelling.length;

    if (lineNow + cost > MAX_LINE_LENGTH || duration == 0) {
        breakLine();
        if (duration == 0) return;
        // The new line starts at octave 0, so a rest is led back to the octave it keeps.
        steps = &OCTAVE_STEPS.steps[target + LARGEST_STEP];
    }

    if (buffered > BLOCK_SIZE) handOver();
    char *const start = buffer.get() + buffered;
    char *end = start;
    std::memcpy(end, steps->signs, FIELD_SIZE);
    end += steps->length;
    if (duration != durationNow) {
        std::memcpy(end, spelling.code, FIELD_SIZE);
        end += spelling.length;
    }
    std::memcpy(end, letters.letters, sizeof letters.letters);
    end += letters.length;
    const auto size = static_cast<std::size_t>(end - start);
    buffered += size;
    written += static_cast<std::uint32_t>(size);

    lineNow = static_cast<std::int8_t>(lineNow + static_cast<int>(size));
    octaveNow = static_cast<std::int8_t>(target);
    durationNow = duration;
    pending = static_cast<std::uint16_t>(pending + duration);
}

void PlayWriter::writeNotes(const PlayNote *notes, int count) {
    constexpr std::size_t STEP_SIZE = sizeof NoteStep{}.text;
    const PlayNote *event = notes;
    const PlayNote *const last = notes + count;
    char *const block = buffer.get();
    while (event != last) {
        // The events that fit on the current line in the duration in effect are copied here,
        // with the writer's state in locals; the first that does not goes through writeNote,
        // which breaks the line or writes the new duration code. Each copies one field of
        // STEP_SIZE bytes, so the block has room for as many events as it has fields left.
        if (buffered + STEP_SIZE > BLOCK_SIZE) handOver();
        const auto room = static_cast<std::ptrdiff_t>((BLOCK_SIZE - buffered) / STEP_SIZE);
        const PlayNote *const stop = last - event > room ? event + room : last;
        int row = rowOf(octaveNow);
        const int durationHere = durationNow;
        int length = lineNow;
        unsigned time = pending;
        const std::size_t counted = buffered;  // the bytes of buffer up to here are in written
        std::size_t fill = counted;
        for (; event != stop; ++event) {
            if (event->duration != durationHere || durationHere == 0) break;
            const NoteStep &step = NOTE_STEPS.steps[row + event->note];
            if (length + step.length > MAX_LINE_LENGTH) break;
            std::memcpy(block + fill, step.text, STEP_SIZE);
            fill += static_cast<std::size_t>(step.length);
            length += step.length;
            row = step.nextRow;
            time += static_cast<unsigned>(durationHere);
        }
        octaveNow = static_cast<std::int8_t>(row / ROW_SIZE - 2);
        lineNow = static_cast<std::int8_t>(length);
        pending = static_cast<std::uint16_t>(time);
        written += static_cast<std::uint32_t>(fill - counted);
        buffered = fill;
        // At stop the block is full, and the next round hands it over.
        if (event == last || event == stop) continue;
        writeNote(event->note, event->duration);
        ++event;
    }
}
