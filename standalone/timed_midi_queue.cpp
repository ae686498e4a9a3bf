/*
 * A single-producer, single-consumer ring of short MIDI messages stamped with steady-clock arrival
 * times, plus the clock itself and a sort for merged events. The two indices only grow, and slots
 * are found modulo the capacity. Releasing written_ publishes a slot to the reader, and releasing
 * read_ hands the slot back to the writer.
 */
#include "standalone/timed_midi_queue.h"

#include <algorithm>
#include <chrono>
#include <utility>

int64_t steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool TimedMidiQueue::push(int64_t arrival, const unsigned char* bytes, size_t size) {
    if (size == 0 || size > 3) return false;
    const size_t at = written_.load(std::memory_order_relaxed);
    // The indices are unsigned and wrap together, so their difference still counts the queued
    // messages correctly after overflow.
    if (at - read_.load(std::memory_order_acquire) == kCapacity) return false;
    Message& slot = ring_[at % kCapacity];
    slot.arrival = arrival;
    slot.size = static_cast<unsigned char>(size);
    std::copy(bytes, bytes + size, slot.bytes);
    // The release store makes the slot's bytes visible before the new count.
    written_.store(at + 1, std::memory_order_release);
    return true;
}

void TimedMidiQueue::take(int64_t previousStart, int64_t periodStart, int rate, jack_nframes_t frames,
                          jack_midi_event_t* events, size_t& count, size_t room,
                          std::array<unsigned char, 3>* scratch) {
    size_t at = read_.load(std::memory_order_relaxed);
    const size_t end = written_.load(std::memory_order_acquire);
    for (; at != end && count < room; ++at) {
        const Message& message = ring_[at % kCapacity];
        // Arrivals are stamped in order, so the first late message means all those after it are
        // late too, and they stay queued.
        if (message.arrival >= periodStart) break;  // for the next period
        const int64_t since = previousStart > 0 ? message.arrival - previousStart : 0;
        // At 48000 Hz, a message that arrived 2 ms after the previous start lands at frame 2000000
        // * 48000 / 1000000000 = 96.
        const int64_t offset = since * rate / 1000000000;
        std::copy(message.bytes, message.bytes + message.size, scratch[count].data());
        jack_midi_event_t& event = events[count];
        // Clamped into the period: at 256 frames, a 10 ms delay of 480 frames lands at frame 255.
        event.time = static_cast<jack_nframes_t>(std::clamp<int64_t>(offset, 0, frames - 1));
        event.size = message.size;
        event.buffer = scratch[count].data();
        ++count;
    }
    // Messages left over when room ran out stay queued for the next period.
    read_.store(at, std::memory_order_release);
}

// The strict comparison keeps events with equal times in their taken order.
void sortByTime(jack_midi_event_t* events, size_t count) {
    // An insertion sort: a period holds few events, and it allocates nothing.
    for (size_t i = 1; i < count; ++i)
        for (size_t j = i; j > 0 && events[j].time < events[j - 1].time; --j) std::swap(events[j], events[j - 1]);
}
