#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/zzt/playcode.hpp"
#include "lib/zzt/soundqueue.hpp"

namespace {

using Bytes = std::vector<int>;

Bytes bytesOf(const zzt::PlayEvents &events) { return Bytes(events.bytes, events.bytes + events.length); }

TEST(PlayCode, EachCharacterDoesWhatZztsGrammarSays) {
    struct Case {
        const char *text;
        Bytes bytes;  // code, duration, ...
    };
    const Case cases[] = {
        // ZZT's own example: octave 3 and duration t from the start, + up to octave 4.
        {" cdefgab+c", {0x30, 1, 0x32, 1, 0x34, 1, 0x35, 1, 0x37, 1, 0x39, 1, 0x3B, 1, 0x40, 1}},
        // Durations: 32nd to whole notes, 1 to 32 ticks, lasting until changed.
        {"tcscicqchcwcc", {0x30, 1, 0x30, 2, 0x30, 4, 0x30, 8, 0x30, 16, 0x30, 32, 0x30, 32}},
        // Dots stack (q. 12, q.. 18, q... 27) and t. stays 1; a dot changes what follows.
        {"q.cq..cq...ct.c", {0x30, 12, 0x30, 18, 0x30, 27, 0x30, 1}},
        {"qc.d", {0x30, 8, 0x32, 12}},
        // Triplets: i3 1, q3 2, h3 5, w3 10; t3 and s3 give 0, which lasts 256 ticks.
        {"i3cq3ch3cw3ct3cs3c", {0x30, 1, 0x30, 2, 0x30, 5, 0x30, 10, 0x30, 0, 0x30, 0}},
        {"q3abc", {0x39, 2, 0x3B, 2, 0x30, 2}},
        // w...... is 364 ticks, stored mod 256 as 108.
        {"w......c", {0x30, 108}},
        // Octaves stop at 6 and 1; steps past a limit are dropped, so one step back leaves it.
        {"+++c+c----c", {0x60, 0x01, 0x60, 0x01, 0x20, 0x01}},
        {"---c-c+c", {0x10, 0x01, 0x10, 0x01, 0x20, 0x01}},
        {"++++-c", {0x50, 0x01}},
        // Sharps and flats: one sign only, right after the letter.
        {"c#d!e#", {0x31, 1, 0x31, 1, 0x35, 1}},
        {"c#!c##", {0x31, 1, 0x31, 1}},
        // At the octave's edges they land on slots without a frequency.
        {"c!b#", {0x2F, 1, 0x3C, 1}},
        {"---c!", {0x0F, 1}},
        {"+++b#", {0x6C, 1}},
        // Rests, and the drums: every digit but 3, which divides the duration.
        {"x", {0x00, 1}},
        {"0124567 89", {0xF0, 1, 0xF1, 1, 0xF2, 1, 0xF4, 1, 0xF5, 1, 0xF6, 1, 0xF7, 1, 0xF8, 1, 0xF9, 1}},
        {"q35", {0xF5, 2}},
        // Skipped: spaces, other letters, a stray # or !, an LF; upper and lower case alike.
        {" z#!k\nc", {0x30, 1}},
        {"QCdE", {0x30, 8, 0x32, 8, 0x34, 8}},
        {"", {}},
        {"  q.3+-", {}},
    };
    for (const Case &c : cases) EXPECT_EQ(bytesOf(zzt::translatePlay(c.text)), c.bytes) << '"' << c.text << '"';
}

TEST(PlayCode, EveryLineStartsAfresh) {
    zzt::translatePlay("++hc");
    EXPECT_EQ(bytesOf(zzt::translatePlay("c")), (Bytes{0x30, 1}));
}

// The translation is a string of at most 255 bytes, each byte appended on its own: 127 events
// fill 254 bytes, the 128th adds its code as the 255th byte and loses its duration, and the
// rest are lost whole.
TEST(PlayCode, ALineHolds127EventsAndTheCodeByteOfA128th) {
    struct Case {
        const char *name;
        std::string text;
        int length;
        int last;  // the last byte kept
        bool cut;
    };
    const Case cases[] = {
        {"126 events", std::string(126, 'd'), 252, 1, false},
        {"127 events", "q" + std::string(127, 'd'), 254, 8, false},
        // The 128th, a quarter E: its code 0x34 is kept, its duration 8 is not.
        {"128 events", "q" + std::string(127, 'd') + "e", 255, 0x34, true},
        // A drum as the 128th keeps its code 0xF9; the two events after it leave nothing.
        {"130 events", std::string(127, 'x') + "9ab", 255, 0xF9, true},
        {"200 events", std::string(200, 'd'), 255, 0x32, true},
    };
    for (const Case &c : cases) {
        const zzt::PlayEvents events = zzt::translatePlay(c.text);
        EXPECT_EQ(events.length, c.length) << c.name;
        EXPECT_EQ(events.bytes[events.length - 1], c.last) << c.name;
        EXPECT_EQ(events.cut, c.cut) << c.name;
    }
}

// The note table as ZZT builds it, and the divisors Sound makes of it: both tables of ZZT's
// facts, octave by octave (C to B).
TEST(PlayCode, NoteFrequenciesAndDivisorsAreZzts) {
    const int frequencies[6][12] = {
        {64, 67, 71, 76, 80, 85, 90, 95, 101, 107, 114, 120},
        {128, 135, 143, 152, 161, 170, 181, 191, 203, 215, 228, 241},
        {256, 271, 287, 304, 322, 341, 362, 383, 406, 430, 456, 483},
        {512, 542, 574, 608, 645, 683, 724, 767, 812, 861, 912, 966},
        {1024, 1084, 1149, 1217, 1290, 1366, 1448, 1534, 1625, 1722, 1824, 1933},
        {2048, 2169, 2298, 2435, 2580, 2733, 2896, 3068, 3250, 3444, 3649, 3866},
    };
    const int divisors[6][12] = {
        {18643, 17808, 16805, 15699, 14914, 14037, 13257, 12559, 11813, 11151, 10466, 9943},
        {9321, 8838, 8343, 7849, 7411, 7018, 6592, 6247, 5877, 5549, 5233, 4950},
        {4660, 4402, 4157, 3924, 3705, 3499, 3296, 3115, 2938, 2774, 2616, 2470},
        {2330, 2201, 2078, 1962, 1849, 1746, 1648, 1555, 1469, 1385, 1308, 1235},
        {1165, 1100, 1038, 980, 924, 873, 824, 777, 734, 692, 654, 617},
        {582, 550, 519, 490, 462, 436, 412, 388, 367, 346, 326, 308},
    };
    for (int octave = 1; octave <= 6; ++octave) {
        for (int tone = 0; tone < 16; ++tone) {
            const auto code = static_cast<std::uint8_t>(octave * 16 + tone);
            const int expected = tone < 12 ? frequencies[octave - 1][tone] : 0;
            EXPECT_EQ(zzt::noteFrequency(code), expected) << "code " << int(code);
            if (tone < 12) {
                EXPECT_EQ(zzt::soundDivisor(zzt::noteFrequency(code)), divisors[octave - 1][tone]);
            }
        }
    }
    for (int code = 0; code < 16; ++code) EXPECT_EQ(zzt::noteFrequency(std::uint8_t(code)), 0) << code;
    // Sound does nothing at 18 Hz or below.
    EXPECT_EQ(zzt::soundDivisor(18), 0);
    EXPECT_EQ(zzt::soundDivisor(0), 0);
    EXPECT_EQ(zzt::soundDivisor(19), 1193181 / 19);
}

// ZZT's drum table as the facts list it; 4, 5, 8 and 9 come from Turbo Pascal's generator.
TEST(PlayCode, DrumsAreZzts) {
    const std::vector<std::vector<int>> drums = {
        {3200},
        {1100, 1200, 1300, 1400, 1500, 1600, 1700, 1800, 1900, 2000, 2100, 2200, 2300, 2400},
        {4800, 4800, 8000, 1600, 4800, 4800, 8000, 1600, 4800, 4800, 8000, 1600, 4800, 4800},
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {500, 2556, 1929, 3776, 3386, 4517, 1385, 1103, 4895, 3396, 874, 1616, 5124, 606},
        {1600, 1514, 1600, 821, 1600, 1715, 1600, 911, 1600, 1968, 1600, 1490, 1600, 1722},
        {2200, 1760, 1760, 1320, 2640, 880, 2200, 1760, 1760, 1320, 2640, 880, 2200, 1760},
        {688, 676, 664, 652, 640, 628, 616, 604, 592, 580, 568, 556, 544, 532},
        {1207, 1224, 1163, 1127, 1159, 1236, 1269, 1314, 1127, 1224, 1320, 1332, 1257, 1327},
        {378, 331, 316, 230, 224, 384, 480, 320, 358, 412, 376, 621, 554, 426},
    };
    for (int number = 0; number < zzt::DRUM_COUNT; ++number) {
        const zzt::Drum &drum = zzt::drum(number);
        EXPECT_EQ(std::vector<int>(drum.frequency, drum.frequency + drum.steps), drums[std::size_t(number)])
            << "drum " << number;
    }
}

// What the speaker does on each tick when one line's events play from an idle queue.
struct Sounding {
    int tick;
    int divisor;  // 0: silent; -1 - n: drum n
    bool operator==(const Sounding &other) const { return tick == other.tick && divisor == other.divisor; }
};
std::ostream &operator<<(std::ostream &out, const Sounding &s) { return out << '{' << s.tick << ", " << s.divisor << '}'; }

std::vector<Sounding> played(const std::string &text) {
    zzt::SoundQueue queue;
    queue.play(zzt::translatePlay(text));
    std::vector<Sounding> heard;
    for (int tick = 1; queue.playing(); ++tick) {
        const zzt::SoundQueue::Step step = queue.tick();
        if (!step.changed) continue;
        const zzt::SpeakerSetting &s = step.setting;
        heard.push_back({tick, s.kind == zzt::SpeakerSetting::Tone   ? int(s.divisor)
                               : s.kind == zzt::SpeakerSetting::Drum ? -1 - s.drum
                                                                     : 0});
    }
    return heard;
}

// Each event lasts its duration in ticks from the tick after the line is queued; the last
// change is the queue going idle.
TEST(PlayCode, LinesSoundAsTheirTicksAndFrequencies) {
    struct Case {
        const char *text;
        std::vector<Sounding> heard;
    };
    const Case cases[] = {
        // C of octave 3 for a quarter (divisor 4660), a dotted E (3705) for 12, a rest of 2.
        {"qc.esx", {{1, 4660}, {9, 3705}, {21, 0}, {23, 0}}},
        // t3 stores 0: 256 ticks.
        {"t3c", {{1, 4660}, {257, 0}}},
        // c! and b# are silent for their duration; -b and +c sound.
        {"ic!-b+b#+c", {{1, 0}, {5, 4950}, {9, 0}, {13, 2330}, {17, 0}}},
        // Drums take their whole duration; the drum tables sound within it.
        {"q09", {{1, -1}, {9, -10}, {17, 0}}},
        // Two equal notes in a row: two events, each starting afresh.
        {"cc", {{1, 4660}, {2, 4660}, {3, 0}}},
    };
    for (const Case &c : cases) EXPECT_EQ(played(c.text), c.heard) << '"' << c.text << '"';
}

// ZZT reads 255 characters after the word #play, the separating space included, and keeps 127
// events of them; a line past either limit is played only in part. Other spellings reach the
// same command.
TEST(PlayCode, ALineFitsWhenZztReadsItAllAndKeepsEveryEvent) {
    using zzt::PlayLineFit;
    struct Case {
        const char *name;
        std::string line;
        PlayLineFit fit;
        std::size_t textLength;
    };
    const Case cases[] = {
        {"a short line", "#play cde", PlayLineFit::Whole, 4},
        {"255 characters", "#play " + std::string(127, 'c') + std::string(127, '.'), PlayLineFit::Whole, 255},
        {"256 characters", "#play " + std::string(255, '+'), PlayLineFit::TooLong, 256},
        {"127 events", "#PLAY " + std::string(127, 'x'), PlayLineFit::Whole, 128},
        {"128 events", "#play " + std::string(127, 'x') + "0", PlayLineFit::TooManyEvents, 129},
        {"not #play", "#playcde", PlayLineFit::NotPlay, 0},  // the unknown command PLAYCDE
        {"another command", "#cycle " + std::string(300, '4'), PlayLineFit::NotPlay, 0},
        {"a move", "/i/i", PlayLineFit::NotPlay, 0},
        // Every way to ZZT's play command: the text is what follows its word.
        {"spaces after the #", "#  play " + std::string(255, '+'), PlayLineFit::TooLong, 256},
        {"then", "#then play " + std::string(127, 'x') + "0", PlayLineFit::TooManyEvents, 129},
        {"if", "#if alive play " + std::string(255, '+'), PlayLineFit::TooLong, 256},
        {"if then", "#if not alive then play " + std::string(128, 'c'), PlayLineFit::TooManyEvents, 129},
        {"try", "#try n play " + std::string(128, 'c'), PlayLineFit::TooManyEvents, 129},
        {"try, fitting", "#try cw n play " + std::string(127, 'c'), PlayLineFit::Whole, 128},
        {"a flag named play", "#if play cde", PlayLineFit::NotPlay, 0},
        // A NUL ends the text: what follows is another statement.
        {"a NUL", "#play c" + std::string(1, '\0') + std::string(300, 'c'), PlayLineFit::Whole, 2},
    };
    for (const Case &c : cases) {
        std::size_t length = 0;
        EXPECT_EQ(zzt::playLineFit(c.line, &length), c.fit) << c.name;
        if (c.fit != PlayLineFit::NotPlay) {
            EXPECT_EQ(length, c.textLength) << c.name;
        }
    }
}

// The first #play ZZT plays in part, by its line, wherever it stands: after a NUL that ends a
// comment, after a move on the same line, after a #then. Lines 1 to 3 fit; line 4 holds, after
// the NUL that ends its comment, a #play of 128 events.
TEST(PlayCode, TheFirstCutPlayOfTheCodeIsFoundHoweverZztReachesIt) {
    struct Case {
        const char *name;
        std::string code;
        int line;  // 0: none
        zzt::PlayLineFit fit;
    };
    const std::string fits = "#play c\r/i/i\r#then play d\r";
    const std::string many(128, 'c');
    const Case cases[] = {
        {"none", fits, 0, zzt::PlayLineFit::Whole},
        {"after a NUL", fits + "'x" + std::string(1, '\0') + "#play " + many + "\r", 4, zzt::PlayLineFit::TooManyEvents},
        {"after a move", fits + "/i#play " + many + "\r", 4, zzt::PlayLineFit::TooManyEvents},
        {"after then", fits + "#then play " + std::string(300, 'x') + "\r", 4, zzt::PlayLineFit::TooLong},
        {"the first of two", fits + "#try n play " + many + "\r#play " + std::string(300, 'x') + "\r", 4,
         zzt::PlayLineFit::TooManyEvents},
    };
    for (const Case &c : cases) {
        zzt::CutPlay cut;
        EXPECT_EQ(zzt::firstCutPlay(c.code, cut), c.line != 0) << c.name;
        if (c.line == 0) continue;
        EXPECT_EQ(cut.line, c.line) << c.name;
        EXPECT_EQ(cut.fit, c.fit) << c.name;
    }
}

}  // namespace
