#include "standalone/audio_engine.h"

#include <cstdio>
#include <thread>

void AudioEngine::prepare(VstHost& host, std::function<void()> gone) {
    host_ = &host;
    player_ = std::make_unique<PeriodPlayer>(host);
    midiEvents_.assign(kMaxEventsPerPeriod, jack_midi_event_t{});
    onGone_ = std::move(gone);
}

void AudioEngine::switchOn() {
    host_->start(kMaxEventsPerPeriod);
    paused_.store(false);
}

void AudioEngine::switchOff() {
    // Each side stores its flag and then reads the other's (both sequentially
    // consistent): either the period sees the pause and leaves the plug-in
    // alone, or this sees the period and waits for it to end.
    paused_.store(true);
    while (inPeriod_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (host_ && host_->running()) host_->stop();
}

bool AudioEngine::enterPeriod() {
    inPeriod_.store(true);
    return !paused_.load();
}

void AudioEngine::notePeriodTime(double seconds, int rate, int frames) {
    const double share = seconds * rate / frames;
    if (share > slowestPeriod_.load(std::memory_order_relaxed)) slowestPeriod_.store(share, std::memory_order_relaxed);
}

void AudioEngine::noteGone(const char* reason) {
    std::snprintf(shutdownReason_, sizeof shutdownReason_, "%s", reason ? reason : "");
    serverGone_.store(true);
    if (onGone_) onGone_();
}
