#include "playwriter.hpp"

#include <cstdlib>
#include <cstring>

const char *const NOTE_CODES[12] = {"c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "b"};

std::int8_t octave = 0;
std::uint8_t lastDuration = 1;
std::int8_t lineLength = MAX_LINE_LENGTH;
std::uint16_t pendingTime = 0;

std::FILE *playOutput = stdout;
std::uint32_t playBytesWritten = 0;

namespace {

// A #play line starts at the middle octave with thirty-second notes in effect.
constexpr std::uint8_t LINE_START_DURATION = 1;
const char *const PLAY_COMMAND = "#play ";
const char *const IDLE_MOVE = "/i";

void put(const char *text) {
    std::fputs(text, playOutput);
    playBytesWritten += static_cast<std::uint32_t>(std::strlen(text));
}

void putLineEnd() {
    std::fputc('\n', playOutput);
    playBytesWritten += 1;
}

const char *durationCode(std::uint8_t duration) {
    int index = 0;
    while (EASY_DURATIONS[index] != duration) ++index;
    return DURATION_CODES[index];
}

// Ends the line, paces the time written so far with idle moves (21 to a line, which fill
// it exactly) and opens a fresh #play line.
void breakLine() {
    octave = 0;
    lastDuration = LINE_START_DURATION;
    putLineEnd();
    lineLength = 0;
    while (pendingTime >= UNITS_PER_IDLE) {
        pendingTime = static_cast<std::uint16_t>(pendingTime - UNITS_PER_IDLE);
        put(IDLE_MOVE);
        lineLength = static_cast<std::int8_t>(lineLength + 2);
        if (lineLength == MAX_LINE_LENGTH) {
            putLineEnd();
            lineLength = 0;
        }
    }
    if (lineLength != 0) putLineEnd();
    put(PLAY_COMMAND);
    lineLength = static_cast<std::int8_t>(std::strlen(PLAY_COMMAND));
}

}  // namespace

void writePlayText(const char *text) { put(text); }

void writeNote(NoteCode note, std::uint8_t duration) {
    const char *letter = note == NOTE_REST ? "x" : NOTE_CODES[(note - 1) % 12];

    // What the event adds to the current line, measured before anything is written.
    int cost = static_cast<int>(std::strlen(letter));
    if (duration != lastDuration) {
        cost += duration == 0 ? 1 : static_cast<int>(std::strlen(durationCode(duration)));
    }
    // A rest sounds in no octave, so it keeps the one in effect.
    const int target = note == NOTE_REST ? octave : (note - 1) / 12 - 2;
    cost += std::abs(octave - target);

    if (lineLength + cost > MAX_LINE_LENGTH || duration == 0) {
        breakLine();
        if (duration == 0) return;
    }

    // On a new line this leads from octave 0 back to the target, for a rest too.
    for (int step = octave; step < target; ++step) put("+");
    for (int step = octave; step > target; --step) put("-");
    int written = std::abs(target - octave);
    if (duration != lastDuration) {
        const char *code = durationCode(duration);
        put(code);
        written += static_cast<int>(std::strlen(code));
    }
    put(letter);
    written += static_cast<int>(std::strlen(letter));

    lineLength = static_cast<std::int8_t>(lineLength + written);
    octave = static_cast<std::int8_t>(target);
    lastDuration = duration;
    pendingTime = static_cast<std::uint16_t>(pendingTime + duration);
}
