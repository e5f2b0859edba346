#include "convert.hpp"

#include "playwriter.hpp"

namespace {

bool isPitch(NoteCode code) { return code > NOTE_REST; }

// Splits a run into the lengths #play can spell, longest first, one event each.
void writeRun(NoteCode code, std::uint16_t length) {
    while (length > 0) {
        int index = 0;
        while (EASY_DURATIONS[index] > length) ++index;
        writeNote(code, EASY_DURATIONS[index]);
        length = static_cast<std::uint16_t>(length - EASY_DURATIONS[index]);
    }
}

}  // namespace

void convertPattern(NoteSpan *span) {
    const int length = span->length;
    NoteCode *slots = span->slots;
    if (length == 0) return;

    // A pattern never continues the last event of the pattern before it.
    if (slots[0] < 0) slots[0] = NOTE_REST;

    // Silence that lasts at least four units from its first rest becomes a single rest; a
    // shorter one keeps each of its rests as an event of its own.
    int i = 0;
    while (i < length) {
        while (i < length && slots[i] != NOTE_REST) ++i;
        ++i;
        if (i + 2 < length && !isPitch(slots[i]) && !isPitch(slots[i + 1]) && !isPitch(slots[i + 2])) {
            for (; i < length && !isPitch(slots[i]); ++i) slots[i] = NOTE_HOLD;
        }
    }

    NoteCode runCode = slots[0];
    std::uint16_t runLength = 1;
    for (int j = 1; j < length; ++j) {
        if (slots[j] == NOTE_HOLD) {
            ++runLength;
            continue;
        }
        writeRun(runCode, runLength);
        runCode = slots[j];
        runLength = 1;
    }
    writeRun(runCode, runLength);
}
