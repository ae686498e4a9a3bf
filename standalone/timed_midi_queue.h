// MIDI messages stamped with their arrival time, handed from one thread
// that receives them to the audio thread, which places them into a period
// by that time. Lock-free, fixed size, allocation-free on both sides.
#pragma once

#include <jack/midiport.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

// The clock that arrivals and period starts are read from: steady, in nanoseconds.
int64_t steadyNanoseconds();

class TimedMidiQueue {
public:
    static constexpr size_t kCapacity = 512;  // a power of two

    // The receiving thread (one only): a channel message of 1 to 3 bytes
    // that arrived at `arrival` (steady clock, nanoseconds). False, and
    // the message lost, when it is longer or the queue is full.
    bool push(int64_t arrival, const unsigned char* bytes, size_t size);

    // The audio thread (one only), once a period that starts at
    // `periodStart`: appends the messages that arrived before it to
    // `events` (from `count` up to `room`), each at its offset from
    // `previousStart` (0: the first period, all at frame 0), clamped into
    // the period. The bytes go to `scratch`, one row per event.
    void take(int64_t previousStart, int64_t periodStart, int rate, jack_nframes_t frames,
              jack_midi_event_t* events, size_t& count, size_t room, std::array<unsigned char, 3>* scratch);

private:
    struct Message {
        int64_t arrival;
        unsigned char bytes[3];
        unsigned char size;
    };
    std::array<Message, kCapacity> ring_{};
    alignas(64) std::atomic<size_t> written_{0};
    alignas(64) std::atomic<size_t> read_{0};
};

// Events taken from several queues, into one timeline (stable, in place).
void sortByTime(jack_midi_event_t* events, size_t count);
