// What plays the hosted plug-in: a JACK client, or an ALSA or PulseAudio
// output when no JACK server runs. The program and its window see only this.
#pragma once

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "standalone/period_player.h"
#include "tools/vst-host/vst_host.h"

class AudioEngine {
public:
    virtual ~AudioEngine() = default;

    // What plays the sound, as a user names it: "JACK server",
    // "PulseAudio server" or "ALSA device".
    virtual std::string soundServer() const = 0;
    // Where the audio goes, for the Audio menu: "default, client: quaxel2".
    virtual std::string server() const = 0;
    // The one line that says where the program plays, without the program.
    virtual std::string playingLine() const = 0;
    virtual int sampleRate() const = 0;
    virtual int periodFrames() const = 0;

    // Plays `host` (loaded and stopped; this switches it on) from now on.
    // `gone` is called on an audio thread when the sound server or device
    // goes away and nothing plays any more.
    virtual bool start(VstHost& host, std::function<void()> gone, std::string& why) = 0;
    // Audio to the first two physical outputs, MIDI from every physical input.
    virtual void connectToPhysicalPorts() = 0;
    // Ends processing: when it returns the plug-in is never called again and
    // is switched off. Safe after the server went away.
    virtual void stop() = 0;

    bool serverGone() const { return serverGone_.load(); }
    std::string shutdownReason() const { return shutdownReason_; }
    long xruns() const { return xruns_.load(); }
    // The longest time the plug-in took over a period, as a share of the period's length.
    double slowestPeriod() const { return slowestPeriod_.load(); }

protected:
    // The most MIDI events one period carries to the plug-in; a period's worth
    // of a fast controller sweep on all 16 channels fits many times over.
    static constexpr size_t kMaxEventsPerPeriod = 1024;

    // Ready to play `host`: its period player and room for a period's events,
    // reserved ahead; `gone` is kept for noteGone().
    void prepare(VstHost& host, std::function<void()> gone);
    // Switches the plug-in on and lets periods into it.
    void switchOn();
    // Keeps periods out of the plug-in, waiting for one inside it, and
    // switches the plug-in off.
    void switchOff();
    // switchOff() for a start that failed: the caller may end the host first.
    void abandon() {
        switchOff();
        host_ = nullptr;
    }

    // One period on the audio thread. Silent while processing is paused, and
    // when longer than the plug-in's buffers (a new size not yet announced);
    // otherwise `gather(events, room, state, position)` fills in the period's
    // MIDI events (returning their count) and the transport, and the plug-in
    // plays them, timed for slowestPeriod().
    template <class Gather>
    void playPeriod(float* left, float* right, jack_nframes_t frames, Gather&& gather) {
        if (!enterPeriod() || static_cast<int>(frames) > host_->blockSize()) {
            std::memset(left, 0, frames * sizeof(float));
            std::memset(right, 0, frames * sizeof(float));
            leavePeriod();
            return;
        }
        jack_transport_state_t state = JackTransportStopped;
        jack_position_t position{};
        const size_t count = gather(midiEvents_.data(), midiEvents_.size(), state, position);
        const auto started = std::chrono::steady_clock::now();
        player_->play(midiEvents_.data(), count, state, position, left, right, frames);
        notePeriodTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
                       host_->sampleRate(), static_cast<int>(frames));
        leavePeriod();
    }

    // Called once, on the thread that learns that nothing plays any more.
    void noteGone(const char* reason);

    VstHost* host_ = nullptr;
    std::atomic<long> xruns_{0};

private:
    bool enterPeriod();
    void leavePeriod() { inPeriod_.store(false); }
    void notePeriodTime(double seconds, int rate, int frames);

    std::unique_ptr<PeriodPlayer> player_;
    std::vector<jack_midi_event_t> midiEvents_;
    std::function<void()> onGone_;
    std::atomic<bool> paused_{true};
    std::atomic<bool> inPeriod_{false};
    std::atomic<double> slowestPeriod_{0.0};  // written by the audio thread only
    std::atomic<bool> serverGone_{false};
    char shutdownReason_[256] = {};
};
