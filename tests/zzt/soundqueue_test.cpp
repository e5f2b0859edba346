#include <gtest/gtest.h>

#include <string>

#include "zzt/playcode.hpp"
#include "zzt/soundqueue.hpp"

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

}  // namespace
