// The standalone program's JACK client: two audio outputs and a MIDI input,
// each period played through the hosted plug-in on JACK's process thread.
#pragma once

#include <jack/jack.h>

#include <functional>
#include <memory>
#include <string>

#include "standalone/audio_engine.h"

class JackEngine : public AudioEngine {
public:
    // Connects to the JACK server (never starting one). With `exactName` the
    // client takes `name` or fails; otherwise JACK may add a number to it.
    // Returns null and says why in `why` when there is no server to talk to.
    static std::unique_ptr<JackEngine> open(const std::string& name, bool exactName, std::string& why);
    ~JackEngine() override;  // stops and closes the client
    JackEngine(const JackEngine&) = delete;
    JackEngine& operator=(const JackEngine&) = delete;

    std::string clientName() const;
    std::string soundServer() const override { return "JACK server"; }
    std::string server() const override;
    std::string playingLine() const override;
    int sampleRate() const override;
    int periodFrames() const override;

    // `gone` is called on a JACK thread when the server shuts the client down.
    bool start(VstHost& host, std::function<void()> gone, std::string& why) override;
    // out_L and out_R to the first two physical playback ports, every physical
    // MIDI capture port to midi_in.
    void connectToPhysicalPorts() override;
    void stop() override;

private:
    explicit JackEngine(jack_client_t* client) : client_(client) {}

    static int onProcess(jack_nframes_t frames, void* self);
    static int onBufferSize(jack_nframes_t frames, void* self);
    static int onSampleRate(jack_nframes_t rate, void* self);
    static int onXrun(void* self);
    static void onShutdown(jack_status_t code, const char* reason, void* self);

    void process(jack_nframes_t frames);
    // Suspend, new block size or rate, resume: what a host does between periods.
    void reconfigure(const std::function<void()>& change);
    // A new period size or rate from JACK, passed on to the plug-in by reconfigure().
    void follow(int (VstHost::*current)() const, void (VstHost::*set)(int), jack_nframes_t value, const char* what,
                const char* unit);

    jack_client_t* client_;
    jack_port_t* outLeft_ = nullptr;
    jack_port_t* outRight_ = nullptr;
    jack_port_t* midiIn_ = nullptr;
    bool active_ = false;
};
