#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "lib/convert/playwriter.hpp"
#include "lib/convert/slotstream.hpp"
#include "support.hpp"

namespace {

using Events = std::vector<PlayEvent>;

// The text a stream is written as, from the writer's state at program start, read back.
PlayText textOf(const std::vector<int> &codes) {
    NoteSpan span{};
    span.length = static_cast<std::uint16_t>(codes.size());
    for (std::size_t k = 0; k < codes.size(); ++k) span.slots[k] = static_cast<NoteCode>(codes[k]);
    const PlayText text = decodePlay(captureWrites([&](PlayWriter &writer) { convertPattern(&span, writer); }));
    EXPECT_TRUE(text.wellFormed);
    return text;
}

// The writeNote calls a stream causes, read back from the text they write.
Events eventsOf(const std::vector<int> &codes) { return textOf(codes).events; }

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
    std::mt19937 random(42);
    std::uniform_int_distribution<int> kind(0, 9), pitch(1, 60), length(1, MAX_SLOTS);
    for (int round = 0; round < 2000; ++round) {
        std::vector<int> stream(static_cast<std::size_t>(round % 4 == 0 ? length(random) : 64 << (round % 3)));
        for (int &code : stream) {
            const int k = kind(random);
            code = k < 4 ? -1 : k < 7 ? 0 : pitch(random);
        }
        const PlayText text = textOf(stream);
        // Merging only turns silence into longer silence: a pitch lasts from its slot through
        // the holds right after it, and the pitches come out in stream order.
        int pitchTime = 0;
        std::vector<int> pitches;
        bool inPitch = false;
        for (int code : stream) {
            if (code > 0) {
                pitches.push_back(code);
                inPitch = true;
            } else if (code == 0) {
                inPitch = false;
            }
            pitchTime += inPitch;
        }
        int sum = 0;
        int writtenPitchTime = 0;
        std::vector<int> written;
        for (const PlayEvent &event : text.events) {
            sum += event.duration;
            if (event.code == 0) continue;
            writtenPitchTime += event.duration;
            written.push_back(event.code);
        }
        EXPECT_EQ(sum, static_cast<int>(stream.size()));
        EXPECT_EQ(writtenPitchTime, pitchTime);
        // Pieces of one run repeat its code; removing repeats gives the same sequence both ways.
        const auto collapse = [](std::vector<int> codes) {
            codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
            return codes;
        };
        EXPECT_EQ(collapse(written), collapse(pitches));
        for (const std::string &line : text.lines) ASSERT_LE(line.size(), static_cast<std::size_t>(MAX_LINE_LENGTH));
    }
}

}  // namespace

namespace {

// The rows of a .mod pattern.
constexpr int ROWS_PER_PATTERN = 64;

// A pattern of two channels of 64 rows from the first rows of each; every other row is a rest.
Pattern patternOf(const std::vector<int> &first, const std::vector<int> &second = {}) {
    Pattern buffer;
    buffer.rows = ROWS_PER_PATTERN;
    buffer.notes.assign(2 * ROWS_PER_PATTERN, NOTE_REST);
    for (std::size_t row = 0; row < first.size(); ++row) buffer.notes[row] = static_cast<NoteCode>(first[row]);
    for (std::size_t row = 0; row < second.size(); ++row) {
        buffer.notes[ROWS_PER_PATTERN + row] = static_cast<NoteCode>(second[row]);
    }
    return buffer;
}

Events writesOf(Pattern &buffer, bool twoChannels, SpeedMode speed) {
    const PlayText text = decodePlay(captureWrites([&](PlayWriter &writer) {
        if (twoChannels) {
            convertPattern2(buffer.channel(0), buffer.channel(1), buffer.rows, speed, writer);
        } else {
            convertPattern1(buffer.channel(0), buffer.rows, speed, writer);
        }
    }));
    EXPECT_TRUE(text.wellFormed);
    return text.events;
}

Events repeatedEvent(PlayEvent event, int times) { return Events(static_cast<std::size_t>(times), event); }

template <typename T>
std::vector<T> join(std::initializer_list<std::vector<T>> parts) {
    std::vector<T> all;
    for (const std::vector<T> &part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(SlotStreams, Examples) {
    struct Case {
        const char *what;
        std::vector<int> first, second;  // second empty: one channel
        SpeedMode speed;
        Events writes;
    };
    const std::vector<int> rows = {25, -1, 0, 37};
    const Case cases[] = {
        // 25 and the hold make one run of 4 units; the rest of row 2 has only three silent
        // units after it before 37, so it stays a rest of 2.
        {"one channel, normal", rows, {}, SPEED_NORMAL, {{25, 4}, {0, 2}, {37, 2}, {0, 108}, {0, 12}}},
        {"one channel, slow", rows, {}, SPEED_SLOW, {{25, 8}, {0, 4}, {37, 4}, {0, 108}, {0, 108}, {0, 24}}},
        {"one channel, fast", rows, {}, SPEED_FAST, {{25, 2}, {0, 1}, {37, 1}, {0, 54}, {0, 6}}},
        {"two channels, normal", rows, {-1, 30, -1, -1}, SPEED_NORMAL,
         {{25, 1}, {0, 1}, {25, 1}, {30, 1}, {0, 1}, {30, 1}, {37, 1}, {30, 1}, {0, 108}, {0, 12}}},
        // Slot 2 is first-channel row 2, a hold of row 1's 20; second-channel row 0 is not heard.
        {"two channels, fast", {10, 20, -1, 0}, {30, 40, -1, -1}, SPEED_FAST,
         {{10, 1}, {40, 1}, {20, 1}, {40, 1}, {0, 54}, {0, 6}}},
        {"two channels, slow", {25, -1}, {0, 30}, SPEED_SLOW,
         {{25, 1}, {0, 1}, {25, 1}, {0, 1}, {25, 1}, {30, 1}, {25, 1}, {30, 1}, {0, 108}, {0, 108}, {0, 32}}},
        {"rests only, one channel, slow", {}, {}, SPEED_SLOW, {{0, 108}, {0, 108}, {0, 36}, {0, 4}}},
        {"rests only, one channel, normal", {}, {}, SPEED_NORMAL, {{0, 108}, {0, 18}, {0, 2}}},
        {"rests only, one channel, fast", {}, {}, SPEED_FAST, {{0, 54}, {0, 9}, {0, 1}}},
        {"rests only, two channels, slow", {0}, {0}, SPEED_SLOW, {{0, 108}, {0, 108}, {0, 36}, {0, 4}}},
        {"rests only, two channels, normal", {0}, {0}, SPEED_NORMAL, {{0, 108}, {0, 18}, {0, 2}}},
        {"rests only, two channels, fast", {0}, {0}, SPEED_FAST, {{0, 54}, {0, 9}, {0, 1}}},
        // A hold on row 0 never continues the pattern played before: it is a rest.
        {"holds only, one channel", std::vector<int>(64, -1), {}, SPEED_NORMAL, {{0, 108}, {0, 18}, {0, 2}}},
        {"holds only, two channels", std::vector<int>(64, -1), std::vector<int>(64, -1), SPEED_FAST,
         {{0, 54}, {0, 9}, {0, 1}}},
        {"a pitch on every row is struck on every row, slow", std::vector<int>(64, 25), {}, SPEED_SLOW,
         repeatedEvent({25, 4}, 64)},
        {"... normal", std::vector<int>(64, 25), {}, SPEED_NORMAL, repeatedEvent({25, 2}, 64)},
        {"... fast", std::vector<int>(64, 25), {}, SPEED_FAST, repeatedEvent({25, 1}, 64)},
    };
    for (const Case &c : cases) {
        // The two-channel cases give the second channel at least one row.
        Pattern buffer = patternOf(c.first, c.second);
        EXPECT_EQ(writesOf(buffer, !c.second.empty(), c.speed), c.writes) << c.what;
    }
}

TEST(SlotStreams, PatternsOfAnyRowCount) {
    struct Case {
        const char *what;
        std::vector<int> first, second;  // the rows of each channel, as many as the pattern has; second empty: one channel
        SpeedMode speed;
        Events writes;
    };
    const Case cases[] = {
        // Slots 10, 50, 30, then the second channel's row 3, past the last: a hold, so its
        // row 2 (60) goes on. The pattern lasts 4 units, not 3.
        {"three rows, two channels, fast", {10, 20, 30}, {40, 50, 60}, SPEED_FAST, {{10, 1}, {50, 1}, {30, 1}, {60, 1}}},
        // The holds take the code before them first: the second channel is 40 on every row.
        {"... its last rows held", {10, 20, 30}, {40, -1, -1}, SPEED_FAST, {{10, 1}, {40, 1}, {30, 1}, {40, 1}}},
        {"one row, two channels, fast", {10}, {20}, SPEED_FAST, {{10, 1}, {20, 1}}},
        {"four rows, two channels, fast: no row past the last", {10, 20, 30, 40}, {50, 55, 57, 59}, SPEED_FAST,
         {{10, 1}, {55, 1}, {30, 1}, {59, 1}}},
        {"three rows, two channels, normal", {10, -1, 0}, {20, 30, 0}, SPEED_NORMAL,
         {{10, 1}, {20, 1}, {10, 1}, {30, 1}, {0, 1}, {0, 1}}},
        {"one row, one channel, slow", {25}, {}, SPEED_SLOW, {{25, 4}}},
        {"five rows, one channel, fast", {25, -1, -1, 0, 30}, {}, SPEED_FAST, {{25, 3}, {0, 1}, {30, 1}}},
        // 256 rows of 4 units of silence are 1024 units: nine pieces of 108 make 972, and the
        // 52 left are 48 and 4.
        {"256 rows of rests, one channel, slow", std::vector<int>(256, 0), {}, SPEED_SLOW,
         join({repeatedEvent({0, 108}, 9), {{0, 48}, {0, 4}}})},
        // The last row of a pattern of 256 at normal speed: 510 units of rest before it (four
        // of 108, then 72, 6), then the note of 2.
        {"a note on row 255 of 256", join({std::vector<int>(255, 0), {25}}), {}, SPEED_NORMAL,
         join({repeatedEvent({0, 108}, 4), {{0, 72}, {0, 6}, {25, 2}}})},
    };
    for (const Case &c : cases) {
        Pattern pattern;
        pattern.rows = static_cast<int>(c.first.size());
        for (const std::vector<int> *channel : {&c.first, &c.second}) {
            for (int code : *channel) pattern.notes.push_back(static_cast<NoteCode>(code));
        }
        EXPECT_EQ(writesOf(pattern, !c.second.empty(), c.speed), c.writes) << c.what;
    }
}

TEST(SlotStreams, HoldsAreReplacedInPlaceAndASecondConversionIsTheSame) {
    Pattern buffer = patternOf({25, -1, 0, 37}, {-1, 30, -1, -1});
    const Events once = writesOf(buffer, true, SPEED_NORMAL);
    const NoteCode first[] = {25, 25, 0, 37}, second[] = {0, 30, 30, 30};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(buffer.notes[row], first[row]) << row;
        EXPECT_EQ(buffer.notes[ROWS_PER_PATTERN + row], second[row]) << row;
    }
    EXPECT_EQ(writesOf(buffer, true, SPEED_NORMAL), once);
}

TEST(SlotStreams, OneChannelLeavesTheBufferAsItIs) {
    Pattern buffer = patternOf({-1, 25, -1, 0, -1});
    const Pattern before = buffer;
    writesOf(buffer, false, SPEED_SLOW);
    EXPECT_TRUE(std::equal(before.notes.begin(), before.notes.begin() + ROWS_PER_PATTERN, buffer.notes.begin()));
}

TEST(SlotStreams, RandomPatternsLastTheirSpeedsLength) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> kind(0, 9), pitch(1, 60);
    struct Speed {
        SpeedMode mode;
        int units;  // per pattern
    };
    for (int round = 0; round < 300; ++round) {
        Pattern original = patternOf({});
        for (NoteCode &code : original.notes) {
            const int k = kind(random);
            code = static_cast<NoteCode>(k < 4 ? -1 : k < 7 ? 0 : pitch(random));
        }
        for (const Speed speed : {Speed{SPEED_SLOW, 256}, Speed{SPEED_NORMAL, 128}, Speed{SPEED_FAST, 64}}) {
            for (const bool twoChannels : {false, true}) {
                Pattern buffer = original;
                int sum = 0;
                for (const PlayEvent &event : writesOf(buffer, twoChannels, speed.mode)) sum += event.duration;
                EXPECT_EQ(sum, speed.units);
            }
        }
    }
}

}  // namespace
