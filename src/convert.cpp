#include "convert.hpp"

#include <initializer_list>

#include "playwriter.hpp"

namespace {

bool isPitch(NoteCode code) { return code > NOTE_REST; }

// Entry n is the longest length of EASY_DURATIONS that is at most n, for every run length
// 1 to MAX_SLOTS (entry 0 is never used).
struct LongestDurations {
    std::uint8_t durations[MAX_SLOTS + 1];
};

constexpr LongestDurations makeLongestDurations() {
    LongestDurations table{};
    for (int length = 1; length <= MAX_SLOTS; ++length) {
        int index = 0;
        while (EASY_DURATIONS[index] > length) ++index;
        table.durations[length] = EASY_DURATIONS[index];
    }
    return table;
}

constexpr LongestDurations LONGEST_DURATIONS = makeLongestDurations();

// Splits a run, at most MAX_SLOTS long, into the lengths #play can spell, longest first, one
// event each.
void writeRun(NoteCode code, std::uint16_t length) {
    while (length > 0) {
        const std::uint8_t duration = LONGEST_DURATIONS.durations[length];
        writeNote(code, duration);
        length = static_cast<std::uint16_t>(length - duration);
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

void convertPattern1(const PatternBuffer *buffer, SpeedMode speed) {
    NoteSpan span;
    int length = 0;
    for (int row = 0; row < ROWS_PER_PATTERN; ++row) {
        span.slots[length++] = buffer->notes[row];
        if (speed != SPEED_FAST) span.slots[length++] = NOTE_HOLD;
        if (speed == SPEED_SLOW) {
            span.slots[length++] = NOTE_HOLD;
            span.slots[length++] = NOTE_HOLD;
        }
    }
    span.length = static_cast<std::uint16_t>(length);
    convertPattern(&span);
}

void convertPattern2(PatternBuffer *buffer, SpeedMode speed) {
    NoteCode *first = buffer->notes;
    NoteCode *second = buffer->notes + ROWS_PER_PATTERN;

    // Interleaved slots one unit long cannot carry a hold across the other channel's slot, so
    // every held row takes the code of the row before it; a pattern starts in silence.
    for (NoteCode *channel : {first, second}) {
        if (channel[0] < 0) channel[0] = NOTE_REST;
        for (int row = 1; row < ROWS_PER_PATTERN; ++row) {
            if (channel[row] == NOTE_HOLD) channel[row] = channel[row - 1];
        }
    }

    NoteSpan span;
    int length = 0;
    for (int row = 0; row < ROWS_PER_PATTERN; ++row) {
        if (speed == SPEED_SLOW) {
            span.slots[length++] = first[row];
            span.slots[length++] = second[row];
            span.slots[length++] = first[row];
            span.slots[length++] = second[row];
        } else if (speed == SPEED_NORMAL) {
            span.slots[length++] = first[row];
            span.slots[length++] = second[row];
        } else if (speed == SPEED_FAST) {
            // One slot per row: the even rows of the first channel, the odd rows of the second.
            span.slots[length++] = row % 2 == 0 ? first[row] : second[row];
        }
    }
    span.length = static_cast<std::uint16_t>(length);
    convertPattern(&span);
}
