#include "lib/convert/slotstream.hpp"

#include <initializer_list>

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
// event each, and adds them to the events at out. Gives the end of the events.
PlayNote *splitRun(PlayNote *out, NoteCode code, int length) {
    while (length > 0) {
        const std::uint8_t duration = LONGEST_DURATIONS.durations[length];
        *out++ = {code, duration};
        length -= duration;
    }
    return out;
}

}  // namespace

void convertPattern(NoteSpan *span, PlayWriter &writer) {
    const int length = span->length;
    NoteCode *slots = span->slots;
    if (length == 0) return;

    // A pattern never continues the last event of the pattern before it.
    if (slots[0] < 0) slots[0] = NOTE_REST;

    // Each event runs from its slot over the holds after it. Silence that lasts at least four
    // units from its first rest becomes a single rest: a rest followed by three more slots of
    // silence (rests or holds) runs up to the next pitch. A shorter silence keeps each of its
    // rests as an event of its own. Every event lasts at least one slot, so there are at most
    // as many events as slots.
    PlayNote events[MAX_SLOTS];
    PlayNote *end = events;
    int start = 0;
    while (start < length) {
        const NoteCode code = slots[start];
        int next = start + 1;
        // The commonest event of all, a pitch for a single unit, needs no splitting.
        if (isPitch(code) && (next == length || slots[next] != NOTE_HOLD)) {
            *end++ = {code, 1};
            start = next;
            continue;
        }
        if (code == NOTE_REST && start + 3 < length && !isPitch(slots[start + 1]) && !isPitch(slots[start + 2]) &&
            !isPitch(slots[start + 3])) {
            next = start + 4;
            while (next < length && !isPitch(slots[next])) ++next;
        } else {
            while (next < length && slots[next] == NOTE_HOLD) ++next;
        }
        end = splitRun(end, code, next - start);
        start = next;
    }
    writer.writeNotes(events, static_cast<int>(end - events));
}

void convertPattern1(const NoteCode *notes, int rows, SpeedMode speed, PlayWriter &writer) {
    NoteSpan span;
    int length = 0;
    for (int row = 0; row < rows; ++row) {
        span.slots[length++] = notes[row];
        if (speed != SPEED_FAST) span.slots[length++] = NOTE_HOLD;
        if (speed == SPEED_SLOW) {
            span.slots[length++] = NOTE_HOLD;
            span.slots[length++] = NOTE_HOLD;
        }
    }
    span.length = static_cast<std::uint16_t>(length);
    convertPattern(&span, writer);
}

namespace {

// Every pattern of a .mod file has this many rows.
constexpr int MOD_PATTERN_ROWS = 64;

// The slots of two channels, as convertPattern2 describes them. Given a fixed row count the
// compiler unrolls the loops for it.
template <int FIXED_ROWS>
void twoChannelSlots(NoteCode *first, NoteCode *second, int rowCount, SpeedMode speed, NoteSpan &span) {
    const int rows = FIXED_ROWS != 0 ? FIXED_ROWS : rowCount;
    // Interleaved slots one unit long cannot carry a hold across the other channel's slot, so
    // every held row takes the code of the row before it; a pattern starts in silence.
    for (NoteCode *channel : {first, second}) {
        if (channel[0] < 0) channel[0] = NOTE_REST;
        for (int row = 1; row < rows; ++row) {
            if (channel[row] == NOTE_HOLD) channel[row] = channel[row - 1];
        }
    }

    // One loop for each speed, so that the speed is not tested again on every row.
    int length = 0;
    if (speed == SPEED_SLOW) {
        for (int row = 0; row < rows; ++row) {
            span.slots[length++] = first[row];
            span.slots[length++] = second[row];
            span.slots[length++] = first[row];
            span.slots[length++] = second[row];
        }
    } else if (speed == SPEED_NORMAL) {
        for (int row = 0; row < rows; ++row) {
            span.slots[length++] = first[row];
            span.slots[length++] = second[row];
        }
    } else if (speed == SPEED_FAST) {
        // One slot per row: the even rows of the first channel, the odd rows of the second.
        int row = 0;
        for (; row + 1 < rows; row += 2) {
            span.slots[length++] = first[row];
            span.slots[length++] = second[row + 1];
        }
        // An odd count leaves the last row of the first channel, and the second's row past the
        // last: a hold, so the second channel's last code goes on.
        if (row < rows) {
            span.slots[length++] = first[row];
            span.slots[length++] = second[row];
        }
    }
    span.length = static_cast<std::uint16_t>(length);
}

}  // namespace

void convertPattern2(NoteCode *first, NoteCode *second, int rows, SpeedMode speed, PlayWriter &writer) {
    NoteSpan span;
    if (rows == MOD_PATTERN_ROWS) {
        twoChannelSlots<MOD_PATTERN_ROWS>(first, second, rows, speed, span);
    } else {
        twoChannelSlots<0>(first, second, rows, speed, span);
    }
    convertPattern(&span, writer);
}

void convertSong(Song &song, SpeedMode speed, PlayWriter &writer) {
    const bool twoChannels = song.heldChannels.size() == 2;
    writer.writeText("#cycle 4");
    for (const std::uint8_t number : song.positions) {
        writer.writeNote(NOTE_REST, 0);
        Pattern &pattern = song.patterns[number];
        if (twoChannels) {
            convertPattern2(pattern.channel(0), pattern.channel(1), pattern.rows, speed, writer);
        } else {
            convertPattern1(pattern.channel(0), pattern.rows, speed, writer);
        }
    }
    writer.writeText("\n");
    writer.flush();
}
