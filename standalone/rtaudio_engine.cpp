/*
 * Plays the plug-in through RtAudio when there is no JACK server. open tries PulseAudio and then
 * ALSA, and keeps the first whose default output has two channels and opens a non-interleaved
 * float stream. It then attaches sequencer MIDI, whose failure does not stop audio. While the
 * stream runs, onAudio passes each period to process, which gives the plug-in a stopped transport
 * that counts frames and the MIDI that arrived before the period. The global playing pointer lets
 * RtAudio's context-free error callback reach the engine that is running.
 */
#include "standalone/rtaudio_engine.h"

#include <alsa/asoundlib.h>
#include <rtaudio/RtAudio.h>

#include <algorithm>

#include "tools/vst-host/vst_host.h"

namespace {

// The rate to ask for when the device lists it, and the last fallback in chooseRate.
constexpr unsigned kWantedRate = 48000;
// Asked for, not assured: openStream writes back the period the device grants.
constexpr unsigned kWantedFrames = 256;

// alsa-lib reports each missing card and sequencer on stderr; the program
// says in one line what it found instead.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

// RtAudio's error callback carries no context: the one engine playing.
std::atomic<RtAudioEngine*> playing{nullptr};

// Only PulseAudio and ALSA are ever tried, so anything not PulseAudio is named ALSA.
const char* apiName(RtAudio::Api api) { return api == RtAudio::LINUX_PULSE ? "PulseAudio" : "ALSA"; }

// Picks 48000 when the device lists it. Otherwise it takes the device's preferred rate, and 48000
// again when that is 0.
unsigned chooseRate(const RtAudio::DeviceInfo& info) {
    const auto& rates = info.sampleRates;
    if (std::find(rates.begin(), rates.end(), kWantedRate) != rates.end()) return kWantedRate;
    return info.preferredSampleRate ? info.preferredSampleRate : kWantedRate;
}

}  // namespace

std::unique_ptr<RtAudioEngine> RtAudioEngine::open(const std::string& name) {
    // Installed process-wide before any ALSA call, including those made by RtAudio and the
    // sequencer.
    snd_lib_error_set_handler(quietAlsa);
    std::vector<RtAudio::Api> compiled;
    RtAudio::getCompiledApi(compiled);
    for (RtAudio::Api api : {RtAudio::LINUX_PULSE, RtAudio::LINUX_ALSA}) {
        // An API not built into RtAudio is skipped.
        if (std::find(compiled.begin(), compiled.end(), api) == compiled.end()) continue;
        std::unique_ptr<RtAudioEngine> engine(new RtAudioEngine);
        try {
            engine->audio_ = std::make_unique<RtAudio>(api);
            RtAudio& audio = *engine->audio_;
            audio.showWarnings(false);
            // At each "continue", the unique_ptr discards this engine before the next API is
            // tried.
            if (audio.getDeviceCount() == 0) continue;
            const unsigned device = audio.getDefaultOutputDevice();
            const RtAudio::DeviceInfo info = audio.getDeviceInfo(device);
            // Two output channels are needed for left and right.
            if (!info.probed || info.outputChannels < 2) continue;
            RtAudio::StreamParameters output;
            output.deviceId = device;
            output.nChannels = 2;
            RtAudio::StreamOptions options;
            // Non-interleaved output puts all left samples before all right ones, which onAudio
            // relies on. For ALSA, the stream opens the "default" device.
            options.flags = RTAUDIO_NONINTERLEAVED | (api == RtAudio::LINUX_ALSA ? RTAUDIO_ALSA_USE_DEFAULT : 0);
            options.streamName = name;
            unsigned rate = chooseRate(info);
            unsigned frames = kWantedFrames;
            audio.openStream(&output, nullptr, RTAUDIO_FLOAT32, rate, &frames, &RtAudioEngine::onAudio, engine.get(),
                             &options, [](RtAudioError::Type, const std::string& text) {
                                 // Once playing, every report is a failed write (PulseAudio
                                 // reports a lost server only as a warning): nothing plays.
                                 RtAudioEngine* engine = playing.load();
                                 // Reports are ignored while no engine is playing, or once this
                                 // one already counts as gone.
                                 if (!engine || engine->serverGone()) return;
                                 engine->noteGone(text.c_str());
                             });
            engine->system_ = apiName(api);
            engine->device_ = info.name;
            // The rate is read back from the stream, since it can differ from the one asked for.
            engine->rate_ = static_cast<int>(audio.getStreamSampleRate());
            engine->frames_ = static_cast<int>(frames);
        } catch (const RtAudioError&) {
            continue;
        }
        // MIDI is opened only after the audio succeeded. On failure midi_ stays null and midiWhy_
        // says why, and audio plays anyway.
        engine->midi_ = SequencerMidi::open(name, engine->midiWhy_);
        return engine;
    }
    return nullptr;
}

RtAudioEngine::~RtAudioEngine() {
    stop();
    // The stream is stopped before it is closed. The MIDI input goes last.
    if (audio_ && audio_->isStreamOpen()) audio_->closeStream();
    midi_.reset();
}

std::string RtAudioEngine::server() const { return system_ + " (" + device_ + ")"; }

std::string RtAudioEngine::playingLine() const {
    std::string line = "no JACK server is running; playing through " + system_ + " at " + std::to_string(rate_) +
                       " Hz, " + std::to_string(frames_) + " frames a period, ";
    if (midi_)
        line += "MIDI from the ALSA sequencer at '" + midi_->portName() + "'";
    else
        line += "without MIDI: " + midiWhy_;
    return line;
}

bool RtAudioEngine::start(VstHost& host, std::function<void()> gone, std::string& why) {
    prepare(host, std::move(gone));
    switchOn();
    // Published before startStream, so that errors raised while starting reach this engine.
    playing.store(this);
    try {
        audio_->startStream();
    } catch (const RtAudioError& error) {
        playing.store(nullptr);
        // On failure the pointer is cleared and abandon() runs, so a refused start leaves no
        // engine marked as playing.
        abandon();
        why = system_ + " refused to start the stream: " + error.getMessage();
        return false;
    }
    running_ = true;
    return true;
}

void RtAudioEngine::connectToPhysicalPorts() {
    // The output is already the default device, so only MIDI needs connecting.
    if (midi_) midi_->connectHardwareSources();
}

void RtAudioEngine::stop() {
    // The stream's own stop may return while a callback is still inside the
    // plug-in; the pause waits for that period.
    if (running_ && audio_->isStreamRunning()) {
        try {
            // abortStream drops queued audio rather than draining it. Its errors are swallowed, so
            // stop() works in the destructor too.
            audio_->abortStream();
        } catch (const RtAudioError&) {
        }
    }
    // Cleared even when the stream had already stopped by itself.
    running_ = false;
    switchOff();
    playing.store(nullptr);
}

int RtAudioEngine::onAudio(void* output, void*, unsigned frames, double, unsigned status, void* self) {
    auto* left = static_cast<float*>(output);
    // The right channel starts `frames` samples after the left in the one non-interleaved buffer.
    // Returning 0 keeps the stream running.
    static_cast<RtAudioEngine*>(self)->process(left, left + frames, frames, status & RTAUDIO_OUTPUT_UNDERFLOW);
    return 0;
}

void RtAudioEngine::process(float* left, float* right, unsigned frames, bool underflow) {
    if (underflow) xruns_.fetch_add(1);
    // The period's start is read once, on the same steady clock that stamps MIDI arrivals, so take
    // can measure their offsets.
    const int64_t start = steadyNanoseconds();
    playPeriod(left, right, frames,
               [&](jack_midi_event_t* events, size_t room, jack_transport_state_t&, jack_position_t& position) {
                   // No transport: a stopped one at the frames played so far,
                   // which the plug-in hears as 120 bpm.
                   position.frame = static_cast<jack_nframes_t>(framesPlayed_);
                   position.frame_rate = static_cast<jack_nframes_t>(rate_);
                   position.usecs = static_cast<jack_time_t>(start / 1000);
                   // Advances by one period each call: after three periods of 256 frames, the next
                   // position frame is 768.
                   framesPlayed_ += frames;
                   return midi_ ? midi_->take(start, rate_, frames, events, room) : 0;
               });
}
