// What plays the hosted plug-in: a JACK client, or an ALSA or PulseAudio
// output when no JACK server runs. The program and its window see only this.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

class VstHost;

class AudioEngine {
public:
    virtual ~AudioEngine() = default;

    // What plays the sound, as a user names it: "JACK server",
    // "PulseAudio server" or "ALSA device".
    virtual std::string soundServer() const = 0;
    // Where the audio goes, for the Audio menu: "default, client: quaxel2-standalone".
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
    // Called by the audio thread after each period.
    void notePeriodTime(double seconds, int rate, int frames) {
        const double share = seconds * rate / frames;
        if (share > slowestPeriod_.load(std::memory_order_relaxed))
            slowestPeriod_.store(share, std::memory_order_relaxed);
    }
    // Called once, on the thread that learns that nothing plays any more.
    void noteGone(const char* reason, const std::function<void()>& gone) {
        std::snprintf(shutdownReason_, sizeof shutdownReason_, "%s", reason ? reason : "");
        serverGone_.store(true);
        if (gone) gone();
    }

    // The audio thread brackets each period with these; false from
    // enterPeriod() means processing is paused: leave the plug-in alone and
    // play silence (leavePeriod() is still due).
    bool enterPeriod() {
        // Each side stores its flag and then reads the other's (both sequentially
        // consistent): either the period sees the pause and leaves the plug-in
        // alone, or pauseProcessing() sees the period and waits for it to end.
        inPeriod_.store(true);
        return !paused_.load();
    }
    void leavePeriod() { inPeriod_.store(false); }
    // Waits until no period is inside the plug-in and keeps later ones out.
    void pauseProcessing() {
        paused_.store(true);
        while (inPeriod_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void resumeProcessing() { paused_.store(false); }

    std::atomic<long> xruns_{0};

private:
    std::atomic<bool> paused_{true};
    std::atomic<bool> inPeriod_{false};
    std::atomic<double> slowestPeriod_{0.0};  // written by the audio thread only
    std::atomic<bool> serverGone_{false};
    char shutdownReason_[256] = {};
};
