// Playing without JACK: the default PulseAudio or ALSA output through
// RtAudio, with MIDI from the ALSA sequencer. There is no transport, so the
// plug-in hears 120 bpm, and the period is what the device grants.
#pragma once

#include <memory>
#include <string>

#include "standalone/audio_engine.h"
#include "standalone/sequencer_midi.h"

class RtAudio;

class RtAudioEngine : public AudioEngine {
public:
    // Opens the first of PulseAudio and ALSA that has an output, as client
    // `name`; null when neither has one. Says nothing on the terminal.
    static std::unique_ptr<RtAudioEngine> open(const std::string& name);
    ~RtAudioEngine() override;
    RtAudioEngine(const RtAudioEngine&) = delete;
    RtAudioEngine& operator=(const RtAudioEngine&) = delete;

    std::string soundServer() const override { return system_ == "ALSA" ? "ALSA device" : system_ + " server"; }
    std::string server() const override;
    std::string playingLine() const override;
    int sampleRate() const override { return rate_; }
    int periodFrames() const override { return frames_; }

    bool start(VstHost& host, std::function<void()> gone, std::string& why) override;
    // MIDI from every hardware source; the output is the default device already.
    void connectToPhysicalPorts() override;
    void stop() override;

private:
    RtAudioEngine() = default;
    static int onAudio(void* output, void* input, unsigned frames, double time, unsigned status, void* self);
    void process(float* left, float* right, unsigned frames, bool underflow);

    std::unique_ptr<RtAudio> audio_;
    std::unique_ptr<SequencerMidi> midi_;
    std::string midiWhy_;  // why there is no MIDI input, when there is none
    std::string system_;
    std::string device_;
    int rate_ = 0;
    int frames_ = 0;
    bool running_ = false;
    uint64_t framesPlayed_ = 0;  // audio thread only
};
