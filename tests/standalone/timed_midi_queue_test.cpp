// Messages from the ALSA sequencer reach the plug-in at the frame their
// arrival time gives, one period late, in one timeline across inputs, and
// the audio thread's side allocates nothing.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "standalone/timed_midi_queue.h"
#include "tests/support/allocation_counter.h"

namespace {

constexpr int kRate = 48000;
constexpr jack_nframes_t kFrames = 256;
constexpr int64_t kMs = 1000000;  // nanoseconds

struct Taken {
    std::vector<jack_midi_event_t> events = std::vector<jack_midi_event_t>(64);
    std::array<std::array<unsigned char, 3>, 64> scratch{};
    size_t count = 0;
};

void push(TimedMidiQueue& queue, int64_t arrival, unsigned char note) {
    const unsigned char noteOn[3] = {0x90, note, 100};
    ASSERT_TRUE(queue.push(arrival, noteOn, 3));
}

TEST(TimedMidiQueue, PlacesMessagesByArrivalFromThePreviousPeriodsStart) {
    // Periods start every 256 frames (5.333 ms) from 100 ms on.
    const int64_t previous = 100 * kMs, start = previous + 5333333;
    struct Case {
        int64_t arrival;
        jack_nframes_t frame;
    } cases[] = {
        {previous, 0},            // as the previous period began
        {previous + 1 * kMs, 48},  // 1 ms later
        {previous + 5 * kMs, 240},
        {previous - 3 * kMs, 0},  // late from an earlier period: as soon as can be
    };
    for (const Case& c : cases) {
        TimedMidiQueue queue;
        push(queue, c.arrival, 60);
        Taken taken;
        queue.take(previous, start, kRate, kFrames, taken.events.data(), taken.count, 64, taken.scratch.data());
        ASSERT_EQ(taken.count, 1u) << c.arrival;
        EXPECT_EQ(taken.events[0].time, c.frame) << c.arrival;
        EXPECT_EQ(taken.events[0].size, 3u);
        EXPECT_EQ(taken.events[0].buffer[1], 60);
    }
}

TEST(TimedMidiQueue, KeepsWhatArrivesDuringAPeriodForTheNextAndStartsTheFirstAtFrameZero) {
    TimedMidiQueue queue;
    push(queue, 10 * kMs, 60);
    push(queue, 12 * kMs, 62);
    Taken first;
    // The first period has no previous one: what waits plays at once.
    queue.take(0, 11 * kMs, kRate, kFrames, first.events.data(), first.count, 64, first.scratch.data());
    ASSERT_EQ(first.count, 1u);
    EXPECT_EQ(first.events[0].time, 0u);
    Taken second;
    queue.take(11 * kMs, 16 * kMs, kRate, kFrames, second.events.data(), second.count, 64, second.scratch.data());
    ASSERT_EQ(second.count, 1u);
    EXPECT_EQ(second.events[0].buffer[1], 62);
    EXPECT_EQ(second.events[0].time, 48u);  // 1 ms after 11 ms
}

TEST(TimedMidiQueue, RefusesWhatIsNotAChannelMessageAndWhatDoesNotFit) {
    TimedMidiQueue queue;
    const unsigned char sysex[6] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    EXPECT_FALSE(queue.push(1, sysex, 6));
    EXPECT_FALSE(queue.push(1, sysex, 0));
    for (size_t i = 0; i < TimedMidiQueue::kCapacity; ++i) push(queue, 1, 60);
    const unsigned char noteOff[3] = {0x80, 60, 0};
    EXPECT_FALSE(queue.push(1, noteOff, 3)) << "a full queue loses the newest";

    // A period takes no more than its room; the rest stays in order for the next.
    Taken taken;
    queue.take(1, 2, kRate, kFrames, taken.events.data(), taken.count, 64, taken.scratch.data());
    EXPECT_EQ(taken.count, 64u);
    EXPECT_TRUE(queue.push(1, noteOff, 3));
}

TEST(TimedMidiQueue, InputsMergeIntoOneTimelineWithoutAllocating) {
    TimedMidiQueue keyboard, pads;
    const int64_t previous = 100 * kMs, start = 106 * kMs;
    push(keyboard, previous + 1 * kMs, 60);
    push(keyboard, previous + 3 * kMs, 64);
    push(pads, previous + 2 * kMs, 36);
    push(pads, previous + 2 * kMs, 38);
    Taken taken;
    {
        AllocationCounter counter;
        keyboard.take(previous, start, kRate, kFrames, taken.events.data(), taken.count, 64, taken.scratch.data());
        pads.take(previous, start, kRate, kFrames, taken.events.data(), taken.count, 64, taken.scratch.data());
        sortByTime(taken.events.data(), taken.count);
        EXPECT_EQ(counter.count(), 0);
    }
    std::vector<int> notes;
    for (size_t i = 0; i < taken.count; ++i) notes.push_back(taken.events[i].buffer[1]);
    EXPECT_EQ(notes, (std::vector<int>{60, 36, 38, 64}));
}

}  // namespace
