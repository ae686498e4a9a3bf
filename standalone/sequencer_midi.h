// MIDI from the ALSA sequencer, for playing without JACK: a port
// "midi_in" that other programs and keyboards connect to, and optionally
// every hardware source connected straight in. Each message is stamped on
// arrival and placed into the audio period by that time, one period late,
// so that the spacing of notes survives the trip.
#pragma once

#include <jack/midiport.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "standalone/timed_midi_queue.h"

class RtMidiIn;

class SequencerMidi {
public:
    // Opens the sequencer client `clientName` with its port "midi_in", or
    // returns null and says why.
    static std::unique_ptr<SequencerMidi> open(const std::string& clientName, std::string& why);
    ~SequencerMidi();
    SequencerMidi(const SequencerMidi&) = delete;
    SequencerMidi& operator=(const SequencerMidi&) = delete;

    // "quaxel2:midi_in", as other programs list it.
    std::string portName() const { return clientName_ + ":midi_in"; }
    // Connects every source but the sequencer's own pass-through; returns how many.
    int connectHardwareSources();

    // On the audio thread, once a period that starts at `periodStart`
    // (steady clock, nanoseconds): the messages that arrived before it, at
    // their offsets from the previous period's start. Allocates nothing.
    size_t take(int64_t periodStart, int rate, jack_nframes_t frames, jack_midi_event_t* events, size_t room);

    static constexpr size_t kMaxInputs = 16;

private:
    struct Input;
    SequencerMidi() = default;
    bool addInput(std::unique_ptr<RtMidiIn> in, std::string& why);

    std::array<std::unique_ptr<Input>, kMaxInputs> inputs_;
    std::atomic<size_t> inputCount_{0};  // inputs_[0, count) are open and read by take()
    std::string clientName_;
    int64_t previousStart_ = 0;  // audio thread only
    static constexpr size_t kScratch = 1024;
    std::array<std::array<unsigned char, 3>, kScratch> scratch_{};  // the bytes of the taken messages
};
