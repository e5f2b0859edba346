#include "playwriter.hpp"

#include <cstdlib>
#include <cstring>

constexpr const char *const NOTE_CODES[12] = {"c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "b"};

std::int8_t octave = 0;
std::uint8_t lastDuration = 1;
std::int8_t lineLength = MAX_LINE_LENGTH;
std::uint16_t pendingTime = 0;

std::FILE *playOutput = stdout;
std::uint32_t playBytesWritten = 0;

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

// Each piece of text goes to the stream in one call, its length known.
void put(const char *text, std::size_t size) {
    std::fwrite(text, 1, size, playOutput);
    playBytesWritten += static_cast<std::uint32_t>(size);
}

// The few characters of an event go one by one: a putc costs a fraction of an fwrite call.
// The caller counts them in playBytesWritten.
void putChar(char c) { std::putc(c, playOutput); }

void putLineEnd() { put("\n", 1); }

constexpr int textLength(const char *text) {
    int length = 0;
    while (text[length] != '\0') ++length;
    return length;
}

// The duration code of every duration of EASY_DURATIONS, found by the duration itself.
struct DurationSpelling {
    const char *code;
    int length;
};

struct DurationTable {
    DurationSpelling spellings[EASY_DURATIONS[0] + 1];
};

constexpr DurationTable makeDurationTable() {
    DurationTable table{};
    for (int index = 0; index < DURATION_COUNT; ++index) {
        table.spellings[EASY_DURATIONS[index]] = {DURATION_CODES[index], textLength(DURATION_CODES[index])};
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

// Ends the line, paces the time written so far with idle moves (21 to a line, which fill
// it exactly) and opens a fresh #play line.
void breakLine() {
    octave = 0;
    lastDuration = LINE_START_DURATION;
    putLineEnd();
    const int moves = pendingTime / UNITS_PER_IDLE;
    pendingTime = static_cast<std::uint16_t>(pendingTime % UNITS_PER_IDLE);
    for (int line = 0; line < moves / IDLES_PER_LINE; ++line) put(IDLE_LINE, sizeof IDLE_LINE - 1);
    const int rest = moves % IDLES_PER_LINE;
    if (rest != 0) {
        const auto size = static_cast<std::size_t>(2 * rest + 1);
        put(IDLE_LINE + (sizeof IDLE_LINE - 1 - size), size);
    }
    put(PLAY_COMMAND, PLAY_COMMAND_LENGTH);
    lineLength = PLAY_COMMAND_LENGTH;
}

}  // namespace

void writePlayText(const char *text) { put(text, std::strlen(text)); }

void writeNote(NoteCode note, std::uint8_t duration) {
    const NoteSpelling &letters = NOTES.spellings[note];
    const DurationSpelling &spelling = DURATIONS.spellings[duration];
    // A rest sounds in no octave, so it keeps the one in effect.
    const int target = note == NOTE_REST ? octave : letters.octave;

    // What the event adds to the current line, measured before anything is written. Duration
    // 0 breaks the line whatever it costs.
    int cost = letters.length + std::abs(octave - target);
    if (duration != lastDuration) cost += spelling.length;

    if (lineLength + cost > MAX_LINE_LENGTH || duration == 0) {
        breakLine();
        if (duration == 0) return;
    }

    // On a new line this leads from octave 0 back to the target, for a rest too.
    int written = 0;
    for (int step = octave; step < target; ++step, ++written) putChar('+');
    for (int step = octave; step > target; --step, ++written) putChar('-');
    if (duration != lastDuration) {
        for (int i = 0; i < spelling.length; ++i) putChar(spelling.code[i]);
        written += spelling.length;
    }
    putChar(letters.letters[0]);
    if (letters.length == 2) putChar(letters.letters[1]);
    written += letters.length;
    playBytesWritten += static_cast<std::uint32_t>(written);

    lineLength = static_cast<std::int8_t>(lineLength + written);
    octave = static_cast<std::int8_t>(target);
    lastDuration = duration;
    pendingTime = static_cast<std::uint16_t>(pendingTime + duration);
}
