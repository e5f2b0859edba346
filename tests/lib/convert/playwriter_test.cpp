#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "lib/convert/playwriter.hpp"
#include "support.hpp"

namespace {

using Calls = std::vector<std::pair<int, int>>;  // (note, duration)

Calls repeated(int note, int duration, int times) { return Calls(static_cast<std::size_t>(times), {note, duration}); }

Calls join(std::initializer_list<Calls> parts) {
    Calls all;
    for (const Calls &part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The writer's state after the last write() or batch().
WriterState last;

std::string write(const Calls &calls) {
    return captureWrites(
        [&](PlayWriter &writer) {
            for (const auto &[note, duration] : calls) {
                writer.writeNote(static_cast<NoteCode>(note), static_cast<std::uint8_t>(duration));
            }
        },
        &last);
}

std::string batch(const std::vector<PlayNote> &notes) {
    return captureWrites([&](PlayWriter &writer) { writer.writeNotes(notes.data(), static_cast<int>(notes.size())); },
                         &last);
}

std::string times(const std::string &text, int count) {
    std::string all;
    for (int i = 0; i < count; ++i) all += text;
    return all;
}

struct State {
    int octave, lastDuration, lineLength, pendingTime;
};
constexpr State ANY = {-99, 0, 0, 0};

TEST(Writer, Examples) {
    struct Case {
        const char *what;
        Calls calls;
        std::string text;  // the first line end ends what the caller wrote before
        State after = ANY;
    };
    const Case cases[] = {
        {"octave signs and duration codes only where they change",
         {{0, 0}, {25, 2}, {27, 2}, {0, 4}, {37, 2}, {13, 8}, {0, 0}},
         "\n#play scdix+sc--qc\n/i/i\n#play ",
         {0, 1, 6, 2}},
        {"an event that brings the line to exactly 42 stays; one more character breaks",
         join({{{0, 0}}, repeated(25, 1, 33), repeated(37, 2, 2)}),
         "\n#play " + times("c", 33) + "+sc\n/i/i/i/i\n#play +sc",
         {1, 2, 9, 5}},
        {"pacing over two lines",
         {{0, 0}, {0, 108}, {0, 72}, {0, 0}},
         "\n#play w...xw..x\n" + times("/i", 21) + "\n/i\n#play ",
         {0, 1, 6, 4}},
        {"exactly one full pacing line, no empty line after it",
         {{0, 0}, {0, 108}, {0, 48}, {0, 12}, {0, 0}},
         "\n#play w...xw.xq.x\n" + times("/i", 21) + "\n#play ",
         {0, 1, 6, 0}},
        {"fewer than 8 units at a break: no pacing line, the remainder carries over",
         {{0, 0}, {25, 12}, {25, 12}, {0, 0}, {25, 4}, {0, 0}},
         "\n#play q.cc\n/i/i/i\n#play ic\n#play ",
         {0, 1, 6, 4}},
        {"the first call of the run is an event", {{25, 8}}, "\n#play qc", {0, 8, 8, 8}},
        {"a rest that breaks the line brings back its octave",
         join({{{0, 0}}, repeated(37, 1, 35), {{0, 4}, {37, 4}}}),
         "\n#play +" + times("c", 35) + "\n/i/i/i/i\n#play +ixc",
         {1, 4, 10, 11}},
        {"octave jumps of four", {{0, 0}, {1, 4}, {49, 4}, {37, 4}}, "\n#play --ic++++c-c", {1, 4, 17, 12}},
        {"octave jump of three", {{0, 0}, {49, 4}, {13, 4}}, "\n#play ++ic---c", {-1, 4, 14, 8}},
        {"sharps and single octave steps",
         {{0, 0}, {2, 1}, {14, 1}, {26, 1}, {38, 1}, {50, 1}, {60, 2}, {48, 2}},
         "\n#play --c#+c#+c#+c#+c#sb-b",
         {1, 2, 26, 9}},
        {"duration 0 with a pitch only breaks", {{0, 0}, {25, 4}, {49, 0}}, "\n#play ic\n#play ", {0, 1, 6, 4}},
        {"two breaks in a row", {{0, 0}, {0, 0}}, "\n#play \n#play ", {0, 1, 6, 0}},
        {"the octave distance decides a break",
         join({{{0, 0}}, repeated(1, 1, 31), {{49, 1}}}),
         "\n#play --" + times("c", 31) + "\n/i/i/i\n#play ++c",
         {2, 1, 9, 8}},
        {"... and a nearer octave fits",
         join({{{0, 0}}, repeated(1, 1, 31), {{13, 1}}}),
         "\n#play --" + times("c", 31) + "+c",
         {-1, 1, 41, 32}},
        {"every letter of the octave, and the lowest and highest notes",
         {{0, 0}, {25, 1}, {26, 1}, {27, 1}, {28, 1}, {29, 1}, {30, 1}, {31, 1}, {32, 1}, {33, 1}, {34, 1},
          {35, 1}, {36, 1}, {0, 0}, {1, 1}, {60, 1}},
         // 6 + 17 characters; 12 units give one idle move and leave 4
         "\n#play cc#dd#eff#gg#aa#b\n/i\n#play --c++++b",
         {2, 1, 14, 6}},
        {"every duration code",
         {{0, 0}, {0, 108}, {0, 72}, {0, 54}, {0, 48}, {0, 36}, {0, 32}, {0, 27}, {0, 24}, {0, 0},
          {0, 18}, {0, 16}, {0, 12}, {0, 9}, {0, 8}, {0, 6}, {0, 4}, {0, 3}, {0, 2}, {0, 1}},
         // 401 units on the first line: 50 idle moves, 1 left; 79 units on the second
         "\n#play w...xw..xh...xw.xh..xwxq...xh.x\n" + times("/i", 21) + "\n" + times("/i", 21) + "\n" +
             times("/i", 8) + "\n#play q..xhxq.xi..xqxi.xixs.xsxtx",
         {0, 1, 33, 80}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(write(c.calls), c.text) << c.what;
        if (c.after.octave == ANY.octave) continue;
        EXPECT_EQ(last.octave, c.after.octave) << c.what;
        EXPECT_EQ(last.lastDuration, c.after.lastDuration) << c.what;
        EXPECT_EQ(last.lineLength, c.after.lineLength) << c.what;
        EXPECT_EQ(last.pendingTime, c.after.pendingTime) << c.what;
    }
}

TEST(Writer, CountsTheBytesItWrites) {
    const std::string text = write({{0, 0}, {25, 2}, {0, 108}, {0, 108}, {0, 0}});
    EXPECT_EQ(last.bytesWritten, text.size());

    // Far more text than the writer holds at once (it hands it over in blocks of 64 KiB):
    // 60,000 events of every pitch in turn, the length changing between 1 and 2 every 7
    // events. Their letters alone make 85,000 bytes (five notes in twelve are sharps, of two
    // letters). All of it comes out, in order, one call at a time or as one batch.
    Calls many = {{0, 0}};
    std::vector<PlayEvent> expected;
    for (int i = 0; i < 60000; ++i) {
        many.push_back({1 + i % 60, 1 + i / 7 % 2});
        expected.push_back({1 + i % 60, 1 + i / 7 % 2});
    }
    const std::string one = write(many);
    EXPECT_GT(one.size(), 90000u);
    EXPECT_EQ(last.bytesWritten, one.size());
    EXPECT_EQ(decodePlay(one).events, expected);
    std::vector<PlayNote> notes;
    for (const auto &[n, d] : many) notes.push_back({static_cast<NoteCode>(n), static_cast<std::uint8_t>(d)});
    EXPECT_EQ(batch(notes), one);
    EXPECT_EQ(last.bytesWritten, one.size());

    // A piece of text longer than two blocks passes through whole, between what comes before
    // and after it.
    const std::string piece(150000, '/');
    const std::string around = captureWrites(
        [&](PlayWriter &writer) {
            writer.writeText("#cycle 4");
            writer.writeText(piece.c_str());
            writer.writeNote(0, 0);
        },
        &last);
    EXPECT_EQ(around, "#cycle 4" + piece + "\n#play ");
    EXPECT_EQ(last.bytesWritten, around.size());
}

// Random calls in the program's order: a break, then events of any pitch, rest and length.
TEST(Writer, RandomCallsReadBackAsWrittenWithinTheLineLimit) {
    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> note(0, 60), durationIndex(0, DURATION_COUNT - 1), events(0, 120);
    std::mt19937 holding(7);  // apart from random, so that the calls stay what they were
    std::uniform_int_distribution<int> percent(0, 99);
    for (int round = 0; round < 300; ++round) {
        Calls calls;
        int total = 0;
        std::vector<PlayEvent> expected;
        for (int breaks = 1 + round % 5; breaks > 0; --breaks) {
            calls.push_back({0, 0});
            for (int e = events(random); e > 0; --e) {
                const int n = note(random);
                const int d = EASY_DURATIONS[durationIndex(random)];
                calls.push_back({n, d});
                expected.push_back({n, d});
                total += d;
            }
        }
        const std::string text = write(calls);
        const PlayText decoded = decodePlay(text);
        ASSERT_TRUE(decoded.wellFormed) << text;
        ASSERT_EQ(decoded.events, expected) << text;
        for (const std::string &line : decoded.lines) {
            ASSERT_LE(line.size(), static_cast<std::size_t>(MAX_LINE_LENGTH)) << text;
        }
        EXPECT_EQ(last.lineLength, static_cast<int>(decoded.lines.back().size())) << text;
        // Every unit written is either paced by an idle move or still pending, and the last
        // break left fewer than 8 units unpaced: only the last line's time is not paced.
        EXPECT_EQ(decoded.idleMoves * UNITS_PER_IDLE + last.pendingTime, total) << text;
        int lastLine = 0;
        for (const PlayEvent &event : decodePlay(decoded.lines.back()).events) lastLine += event.duration;
        EXPECT_LT(last.pendingTime - lastLine, UNITS_PER_IDLE) << text;

        // writeNotes writes what the same writeNote calls write and leaves the same state:
        // for these calls, and for the same calls with the length of the event before kept
        // three times in four, so that long stretches share one length, as in a song.
        Calls held = calls;
        for (std::size_t i = 1; i < held.size(); ++i) {
            const bool bothEvents = held[i].second != 0 && held[i - 1].second != 0;
            if (bothEvents && percent(holding) < 75) held[i].second = held[i - 1].second;
        }
        for (const Calls &each : {calls, held}) {
            const std::string one = write(each);
            const WriterState state = last;
            std::vector<PlayNote> notes;
            for (const auto &[n, d] : each) notes.push_back({static_cast<NoteCode>(n), static_cast<std::uint8_t>(d)});
            EXPECT_EQ(batch(notes), one);
            EXPECT_EQ(last.bytesWritten, one.size());
            EXPECT_EQ(last.octave, state.octave);
            EXPECT_EQ(last.lastDuration, state.lastDuration);
            EXPECT_EQ(last.lineLength, state.lineLength);
            EXPECT_EQ(last.pendingTime, state.pendingTime);
        }
    }
}

}  // namespace
