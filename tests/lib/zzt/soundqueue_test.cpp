#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "lib/zzt/playcode.hpp"
#include "lib/zzt/soundqueue.hpp"

namespace {

using Queued = zzt::SoundQueue::Queued;

zzt::PlayEvents notes(int count) { return zzt::translatePlay(std::string(std::size_t(count), 'c')); }

// 127 events fill 254 bytes. Until the first tick nothing sounds, so all 254 are unplayed and
// not even one more event fits; once the first event sounds, 252 are unplayed and exactly one
// more event (2 bytes) brings them to the limit of 254.
TEST(SoundQueue, ALineIsAppendedUpTo254BytesAndDroppedWholeBeyond) {
    zzt::SoundQueue queue;
    EXPECT_EQ(queue.play(notes(127)), Queued::Started);
    EXPECT_EQ(queue.play(notes(1)), Queued::Dropped);
    queue.tick();
    EXPECT_EQ(queue.unplayedBytes(), 252);
    EXPECT_EQ(queue.play(notes(2)), Queued::Dropped);  // 256: the whole line goes, not half of it
    EXPECT_EQ(queue.unplayedBytes(), 252);
    EXPECT_EQ(queue.play(notes(1)), Queued::Appended);
    EXPECT_EQ(queue.unplayedBytes(), 254);
    EXPECT_EQ(queue.play(notes(1)), Queued::Dropped);
}

TEST(SoundQueue, ALineWithoutEventsQueuesNothing) {
    zzt::SoundQueue queue;
    EXPECT_EQ(queue.play(zzt::translatePlay(" ")), Queued::Nothing);
    EXPECT_FALSE(queue.playing());
}

// A line appended while the last event of the one before sounds follows it on the next tick,
// with no silent tick between; once the queue has gone idle, a new line starts from scratch
// one tick after it is queued.
TEST(SoundQueue, AppendedLinesFollowWithoutAGapAndAnIdleQueueStartsOnTheNextTick) {
    zzt::SoundQueue queue;
    EXPECT_EQ(queue.play(zzt::translatePlay("sc")), Queued::Started);  // 2 ticks
    // The countdown of 1 runs out on the first tick after queueing: the line's first event
    // starts, as on tick 1 of the worked example.
    zzt::SoundQueue::Step step = queue.tick();
    EXPECT_TRUE(step.changed);
    EXPECT_EQ(step.setting.kind, zzt::SpeakerSetting::Tone);
    EXPECT_EQ(step.setting.divisor, 4660);
    EXPECT_FALSE(queue.tick().changed);  // the second tick of the s
    EXPECT_EQ(queue.unplayedBytes(), 0);
    EXPECT_EQ(queue.play(zzt::translatePlay("d")), Queued::Appended);
    step = queue.tick();
    EXPECT_TRUE(step.changed);
    EXPECT_FALSE(step.wentIdle);
    EXPECT_EQ(step.setting.divisor, 4157);
    step = queue.tick();
    EXPECT_TRUE(step.wentIdle);
    EXPECT_EQ(step.setting.kind, zzt::SpeakerSetting::Silent);
    EXPECT_FALSE(queue.playing());
    EXPECT_FALSE(queue.tick().changed);
    EXPECT_EQ(queue.play(zzt::translatePlay("e")), Queued::Started);
    EXPECT_EQ(queue.tick().setting.divisor, 3705);
}

// What the speaker is switched to on a tick: a divisor, 0 for silence, or -1 when the queue
// goes idle.
struct Heard {
    int tick;
    int divisor;
    bool operator==(const Heard &other) const { return tick == other.tick && divisor == other.divisor; }
};
std::ostream &operator<<(std::ostream &out, const Heard &h) { return out << '{' << h.tick << ", " << h.divisor << '}'; }

// Plays the queue from tick 1 until it goes idle, queueing each line on its tick after that
// tick's playback step, as a game tick follows the timer. Gives the changes from tick `from` on
// and how each line was queued.
std::vector<Heard> heardFrom(int from, const std::map<int, std::string> &lines, std::vector<Queued> &queued) {
    zzt::SoundQueue queue;
    auto queueOn = [&](int tick) {
        const auto line = lines.find(tick);
        if (line != lines.end()) queued.push_back(queue.play(zzt::translatePlay(line->second)));
    };
    queueOn(0);
    std::vector<Heard> heard;
    for (int tick = 1; queue.playing(); ++tick) {
        const zzt::SoundQueue::Step step = queue.tick();
        if (step.changed && tick >= from) {
            heard.push_back({tick, step.wentIdle                                    ? -1
                                   : step.setting.kind == zzt::SpeakerSetting::Tone ? int(step.setting.divisor)
                                                                                    : 0});
        }
        queueOn(tick);
    }
    return heard;
}

// "t" and 128 c: 127 events of C (divisor 4660), one tick each, on ticks 1 to 127, and the
// 128th C's code 0x30 alone as the 255th byte. On tick 128 fewer than 2 bytes are left: the
// queue goes idle and the lone byte is never played.
TEST(SoundQueue, ALoneCodeByteAtTheEndIsNeverPlayed) {
    std::vector<Queued> queued;
    const std::vector<Heard> heard = heardFrom(127, {{0, "t" + std::string(128, 'c')}}, queued);
    EXPECT_EQ(queued, (std::vector<Queued>{Queued::Started}));
    EXPECT_EQ(heard, (std::vector<Heard>{{127, 4660}, {128, -1}}));
}

// The same line, and "qcdefg" (30 08 32 08 34 08 35 08 37 08) queued on tick 127, while the
// last whole event sounds: 1 unplayed byte and 10 come to 11, so the line is appended behind
// the lone 0x30. Paired by position the buffer reads (30 30) (08 32) (08 34) (08 35) (08 37)
// and a lone 08: C for 0x30 = 48 ticks from tick 128, then code 8, a slot of the note table
// without a frequency, silent for 50, 52, 53 and 55 ticks (from ticks 176, 226, 278, 331).
// A "c" (30 01) queued on tick 331 joins behind that lone 08: (08 30), silent for 48 ticks
// from tick 386, and the 01 left alone ends the queue on tick 434.
TEST(SoundQueue, ALineQueuedBehindALoneCodeByteIsReadOneByteOutOfStep) {
    std::vector<Queued> queued;
    const std::vector<Heard> heard =
        heardFrom(128, {{0, "t" + std::string(128, 'c')}, {127, "qcdefg"}, {331, "c"}}, queued);
    EXPECT_EQ(queued, (std::vector<Queued>{Queued::Started, Queued::Appended, Queued::Appended}));
    EXPECT_EQ(heard, (std::vector<Heard>{{128, 4660}, {176, 0}, {226, 0}, {278, 0}, {331, 0}, {386, 0}, {434, -1}}));
}

// Unplayed bytes and the new line must come to less than 255: a 255-byte line never joins a
// playing queue, even when nothing of it is unplayed, while a 254-byte line does; an idle
// queue takes the 255-byte line.
TEST(SoundQueue, ALineOf255BytesOnlyStartsAnIdleQueue) {
    const zzt::PlayEvents odd = zzt::translatePlay(std::string(128, 'c'));
    ASSERT_EQ(odd.length, 255);
    zzt::SoundQueue queue;
    EXPECT_EQ(queue.play(zzt::translatePlay("sc")), Queued::Started);
    queue.tick();  // the s sounds for two ticks: nothing is unplayed now
    ASSERT_EQ(queue.unplayedBytes(), 0);
    EXPECT_EQ(queue.play(odd), Queued::Dropped);
    EXPECT_EQ(queue.play(notes(127)), Queued::Appended);

    zzt::SoundQueue idle;
    EXPECT_EQ(idle.play(odd), Queued::Started);
    EXPECT_EQ(idle.unplayedBytes(), 255);
}

}  // namespace
