/*
 * Feeds streams of slot codes to convertPattern and checks the notes it writes. In a stream -1
 * holds whatever came before, 0 is a rest and a positive code strikes a pitch. The written text is
 * captured and decoded back into pairs of code and duration, so the expectations do not depend on
 * how the notes are spelled. Fixed tables pin down the merging of rests and the splitting of long
 * notes, and random streams check what must hold for any input.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "convert.hpp"
#include "playwriter.hpp"
#include "support.hpp"

namespace {

using Events = std::vector<PlayEvent>;

// The writeNote calls a stream causes, read back from the text they write.
Events eventsOf(const std::vector<int> &codes) {
    // The codes are copied in unchecked, so a stream may not be longer than the span's slots.
    NoteSpan span{};
    span.length = static_cast<std::uint16_t>(codes.size());
    for (std::size_t k = 0; k < codes.size(); ++k) span.slots[k] = static_cast<NoteCode>(codes[k]);
    // Has to come before each conversion, so that nothing from an earlier stream shows up in this
    // one's text.
    resetWriter();
    const PlayText text = decodePlay(captureWrites([&] { convertPattern(&span); }));
    EXPECT_TRUE(text.wellFormed);
    return text.events;
}

// One struck code held to the end: run(25, 4) is {25, -1, -1, -1}. The length must be at least 1,
// as the first slot is always set.
std::vector<int> run(int code, int length) {
    std::vector<int> codes(static_cast<std::size_t>(length), -1);
    codes[0] = code;
    return codes;
}

TEST(RestMerging, Examples) {
    struct Case {
        const char *what;
        std::vector<int> stream;
        Events writes;
    };
    // A rest with at least three more silent slots behind it, holds included, takes in the whole
    // silence, which is then split like a long note: five slots give 4 and 1. With fewer, each
    // rest stands alone with its own holds, so {0, 0, -1} before a pitch gives 1 and 2. A hold at
    // the very start counts as silence.
    const Case cases[] = {
        {"a leading hold is a rest; four silent units from a rest merge",
         {-1, 25, -1, 0, -1, 0, -1, 37}, {{0, 1}, {25, 2}, {0, 4}, {37, 1}}},
        {"three rests before a pitch stay three, four merge",
         {25, 0, 0, 0, 27, 0, 0, 0, 0, 29}, {{25, 1}, {0, 1}, {0, 1}, {0, 1}, {27, 1}, {0, 4}, {29, 1}}},
        {"the third slot after the rest would lie past the end", {25, 0, 0, 0}, {{25, 1}, {0, 1}, {0, 1}, {0, 1}}},
        {"four rests at the end merge", {25, 0, 0, 0, 0}, {{25, 1}, {0, 4}}},
        {"a hold before the first rest continues the pitch", {25, -1, 0, 0, 0, 0}, {{25, 2}, {0, 4}}},
        {"holds continue an unmerged rest", {25, 0, -1, -1, 25}, {{25, 1}, {0, 3}, {25, 1}}},
        {"a second rest stays separate and takes the hold after it",
         {25, 0, 0, -1, 25}, {{25, 1}, {0, 1}, {0, 2}, {25, 1}}},
        {"rest, hold, rest before a pitch", {0, -1, 0, 25}, {{0, 2}, {0, 1}, {25, 1}}},
        {"a leading hold begins a silent stretch of five", {-1, -1, 0, 0, 0, 5}, {{0, 4}, {0, 1}, {5, 1}}},
        {"three rests alone", {0, 0, 0}, {{0, 1}, {0, 1}, {0, 1}}},
        {"four rests alone", {0, 0, 0, 0}, {{0, 4}}},
        {"a single rest", {0}, {{0, 1}}},
        {"a single hold", {-1}, {{0, 1}}},
        {"a single pitch", {5}, {{5, 1}}},
        {"ten holds", std::vector<int>(10, -1), {{0, 9}, {0, 1}}},
        {"a note of 128 units", run(25, 128), {{25, 108}, {25, 18}, {25, 2}}},
        {"256 rests", std::vector<int>(256, 0), {{0, 108}, {0, 108}, {0, 36}, {0, 4}}},
        {"the same pitch twice is struck twice", {25, 25}, {{25, 1}, {25, 1}}},
        {"holds after a rest are part of the merged silence, split as a run of 5",
         {25, 0, -1, -1, -1, -1, 30}, {{25, 1}, {0, 4}, {0, 1}, {30, 1}}},
    };
    for (const Case &c : cases) EXPECT_EQ(eventsOf(c.stream), c.writes) << c.what;
}

TEST(DurationSplitting, LongestPiecesFirst) {
    struct Case {
        int length;
        std::vector<int> pieces;
    };
    // Each piece is the longest table value that still fits. For 215 that is 108, leaving 107,
    // then 72, leaving 35, then 32 and 3. So 5 is 4 and 1, not 3 and 2.
    const Case cases[] = {
        {5, {4, 1}},          {7, {6, 1}},           {11, {9, 2}},          {13, {12, 1}},
        {20, {18, 2}},        {60, {54, 6}},         {100, {72, 27, 1}},    {107, {72, 32, 3}},
        {108, {108}},         {109, {108, 1}},       {120, {108, 12}},      {128, {108, 18, 2}},
        {200, {108, 72, 18, 2}}, {215, {108, 72, 32, 3}}, {216, {108, 108}}, {240, {108, 108, 24}},
        {256, {108, 108, 36, 4}},
    };
    for (const Case &c : cases) {
        Events expected;
        for (int piece : c.pieces) expected.push_back({30, piece});
        EXPECT_EQ(eventsOf(run(30, c.length)), expected) << c.length;
    }
    // Every length a run can have splits into table values that add up to it.
    for (int length = 1; length <= MAX_SLOTS; ++length) {
        int sum = 0;
        for (const PlayEvent &piece : eventsOf(run(30, length))) sum += piece.duration;
        EXPECT_EQ(sum, length);
    }
}

TEST(RestMerging, RandomStreamsKeepTheirLengthWithinTheLineLimit) {
    // The fixed seed repeats the same streams on every run with the same library, so a failure can
    // be reproduced.
    std::mt19937 random(42);
    std::uniform_int_distribution<int> kind(0, 9), pitch(1, 60), length(1, MAX_SLOTS);
    for (int round = 0; round < 2000; ++round) {
        // Every fourth round draws a length from the full range; the others use 64, 128 or 256
        // slots.
        std::vector<int> stream(static_cast<std::size_t>(round % 4 == 0 ? length(random) : 64 << (round % 3)));
        for (int &code : stream) {
            const int k = kind(random);
            // Four slots in ten are holds, three rests and three pitches, which yields silences on
            // both sides of the merging limit.
            code = k < 4 ? -1 : k < 7 ? 0 : pitch(random);
        }
        NoteSpan span{};
        span.length = static_cast<std::uint16_t>(stream.size());
        for (std::size_t k = 0; k < stream.size(); ++k) span.slots[k] = static_cast<NoteCode>(stream[k]);
        resetWriter();
        const PlayText text = decodePlay(captureWrites([&] { convertPattern(&span); }));
        ASSERT_TRUE(text.wellFormed);
        int sum = 0;
        int pitches = 0;
        for (const PlayEvent &event : text.events) {
            sum += event.duration;
            // Counts written pieces, not struck notes: a pitch held for five slots adds two, for 4
            // and 1.
            pitches += event.code > 0;
        }
        EXPECT_EQ(sum, static_cast<int>(stream.size()));
        // Each pitch slot starts a run of its own that is written at least once.
        int pitchSlots = 0;
        for (int code : stream) pitchSlots += code > 0;
        // Not an equality, because splitting a long note adds pieces. Fewer pieces than pitch
        // slots would mean that a note was lost.
        EXPECT_GE(pitches, pitchSlots);
        for (const std::string &line : text.lines) ASSERT_LE(line.size(), static_cast<std::size_t>(MAX_LINE_LENGTH));
    }
}

}  // namespace
