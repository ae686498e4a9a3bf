#include "standalone/sequencer_midi.h"

#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <iostream>
#include <sstream>
#include <vector>

namespace {

// RtMidi prints its errors to std::cerr as well as throwing them; this keeps
// them off the terminal, where the program says in one line what failed.
class CerrCapture {
public:
    CerrCapture() : old_(std::cerr.rdbuf(text_.rdbuf())) {}
    ~CerrCapture() { std::cerr.rdbuf(old_); }

private:
    std::ostringstream text_;
    std::streambuf* old_;
};

}  // namespace

// One sequencer connection and the messages it received.
struct SequencerMidi::Input {
    std::unique_ptr<RtMidiIn> in;
    TimedMidiQueue queue;

    // On RtMidi's thread, as each message arrives. System exclusive is
    // ignored by the port; anything longer than a channel message is not
    // for the plug-in, and the queue refuses it.
    static void arrived(double, std::vector<unsigned char>* message, void* self) {
        static_cast<Input*>(self)->queue.push(steadyNanoseconds(), message->data(), message->size());
    }
};

std::unique_ptr<SequencerMidi> SequencerMidi::open(const std::string& clientName, std::string& why) {
    std::unique_ptr<SequencerMidi> midi(new SequencerMidi);
    midi->clientName_ = clientName;
    try {
        CerrCapture quiet;
        auto in = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, clientName);
        in->openVirtualPort("midi_in");
        if (!midi->addInput(std::move(in), why)) return nullptr;
    } catch (const RtMidiError&) {
        why = "the ALSA sequencer cannot be opened";
        return nullptr;
    }
    return midi;
}

SequencerMidi::~SequencerMidi() {
    // Closing each port ends its thread before the ring it writes goes.
    for (auto& input : inputs_)
        if (input && input->in) input->in->closePort();
}

bool SequencerMidi::addInput(std::unique_ptr<RtMidiIn> in, std::string& why) {
    const size_t count = inputCount_.load();
    if (count == kMaxInputs) {
        why = "too many MIDI inputs";
        return false;
    }
    auto input = std::make_unique<Input>();
    in->setCallback(&Input::arrived, input.get());
    input->in = std::move(in);
    inputs_[count] = std::move(input);
    inputCount_.store(count + 1);  // publishes the new input to take()
    return true;
}

int SequencerMidi::connectHardwareSources() {
    int connected = 0;
    try {
        CerrCapture quiet;
        RtMidiIn lister(RtMidi::LINUX_ALSA, clientName_ + " lister");
        for (unsigned port = 0; port < lister.getPortCount(); ++port) {
            const std::string name = lister.getPortName(port);
            // The pass-through echoes what others send, and our own port is ourselves.
            if (name.rfind("Midi Through", 0) == 0 || name.rfind(clientName_ + ":", 0) == 0) continue;
            auto in = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, clientName_);
            in->openPort(port, "midi_in " + std::to_string(port));
            std::string why;
            if (!addInput(std::move(in), why)) break;
            ++connected;
        }
    } catch (const RtMidiError&) {
    }
    return connected;
}

size_t SequencerMidi::take(int64_t periodStart, int rate, jack_nframes_t frames, jack_midi_event_t* events,
                           size_t room) {
    const int64_t previous = previousStart_;
    previousStart_ = periodStart;
    room = std::min(room, kScratch);
    size_t count = 0;
    const size_t inputs = inputCount_.load();
    for (size_t i = 0; i < inputs; ++i)
        inputs_[i]->queue.take(previous, periodStart, rate, frames, events, count, room, scratch_.data());
    sortByTime(events, count);
    return count;
}
