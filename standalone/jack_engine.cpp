/*
 * Runs the hosted plug-in as a JACK client with ports out_L, out_R and midi_in, playing each
 * period through playPeriod on JACK's process thread. open() must succeed before start() registers
 * ports and callbacks and activates the client. Changes to buffer size or sample rate reach the
 * plug-in through follow() and reconfigure(), which keep periods out of it while the host changes.
 * Xruns are counted, and server shutdown is reported through noteGone(). stop(), which the
 * destructor also calls, deactivates unless the server is gone and then switches the plug-in off.
 */
#include "standalone/jack_engine.h"

#include <jack/midiport.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Swallows libjack's messages, used only around jack_client_open.
void quiet(const char*) {}
void printJackError(const char* message) { std::fprintf(stderr, "quaxel2-standalone: JACK: %s\n", message); }

}  // namespace

std::unique_ptr<JackEngine> JackEngine::open(const std::string& name, bool exactName, std::string& why) {
    // libjack explains a missing server in several lines; the caller says it in one.
    jack_set_error_function(quiet);
    jack_set_info_function(quiet);
    // The client never starts a server. The exact text "no JACK server is running" is compared by
    // openEngine in main.cpp to choose the PulseAudio or ALSA fallback, so changing it breaks that
    // fallback.
    int options = JackNoStartServer;
    if (exactName) options |= JackUseExactName;
    jack_status_t status{};
    jack_client_t* client = jack_client_open(name.c_str(), static_cast<jack_options_t>(options), &status);
    // Errors are printed again from here on; info messages stay quiet.
    jack_set_error_function(printJackError);
    if (client) return std::unique_ptr<JackEngine>(new JackEngine(client));
    // A server refuses a name taken exactly with a plain server error.
    if (status & JackServerFailed)
        why = "no JACK server is running";
    else if (exactName && (status & (JackNameNotUnique | JackServerError)))
        why = "the JACK server refused the client name '" + name +
              "' (another client has it?); choose another with --jack-name";
    else {
        char code[32];
        std::snprintf(code, sizeof code, "0x%x", static_cast<unsigned>(status));
        why = std::string("the JACK server refused the client (status ") + code + ")";
    }
    return nullptr;
}

// stop() clears active_, so calling it again here after an explicit stop does no second
// deactivate.
JackEngine::~JackEngine() {
    stop();
    jack_client_close(client_);
}

std::string JackEngine::clientName() const { return jack_get_client_name(client_); }
int JackEngine::sampleRate() const { return static_cast<int>(jack_get_sample_rate(client_)); }
int JackEngine::periodFrames() const { return static_cast<int>(jack_get_buffer_size(client_)); }

std::string JackEngine::server() const {
    const char* server = std::getenv("JACK_DEFAULT_SERVER");
    // An unset or empty JACK_DEFAULT_SERVER reads as "default".
    return std::string(server && *server ? server : "default") + ", client: " + clientName();
}

std::string JackEngine::playingLine() const {
    return "playing as JACK client '" + clientName() + "' at " + std::to_string(sampleRate()) + " Hz, " +
           std::to_string(periodFrames()) + " frames a period";
}

bool JackEngine::start(VstHost& host, std::function<void()> gone, std::string& why) {
    // prepare() comes first so the process callback finds a period player once the client is
    // active.
    prepare(host, std::move(gone));
    outLeft_ = jack_port_register(client_, "out_L", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput | JackPortIsTerminal, 0);
    outRight_ = jack_port_register(client_, "out_R", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput | JackPortIsTerminal, 0);
    midiIn_ = jack_port_register(client_, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput | JackPortIsTerminal, 0);
    if (!outLeft_ || !outRight_ || !midiIn_) {
        why = "JACK refused to register the ports";
        abandon();
        return false;
    }
    // The callbacks are set before jack_activate, the only time JACK accepts them.
    jack_set_process_callback(client_, &JackEngine::onProcess, this);
    jack_set_buffer_size_callback(client_, &JackEngine::onBufferSize, this);
    jack_set_sample_rate_callback(client_, &JackEngine::onSampleRate, this);
    jack_set_xrun_callback(client_, &JackEngine::onXrun, this);
    jack_on_info_shutdown(client_, &JackEngine::onShutdown, this);

    // Periods are let in before activation, so the first period already plays the plug-in. On
    // failure, abandon() switches it off again and clears host_.
    switchOn();
    if (jack_activate(client_) != 0) {
        abandon();
        why = "JACK refused to activate the client";
        return false;
    }
    active_ = true;
    return true;
}

void JackEngine::connectToPhysicalPorts() {
    const char* const ours[] = {jack_port_name(outLeft_), jack_port_name(outRight_)};
    if (const char** playback = jack_get_ports(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE,
                                               JackPortIsPhysical | JackPortIsInput)) {
        // out_L goes to the first playback port and out_R to the second. With only one playback
        // port, only out_L is connected. Failed connects are ignored.
        for (int i = 0; i < 2 && playback[i]; ++i) jack_connect(client_, ours[i], playback[i]);
        jack_free(playback);
    }
    if (const char** capture = jack_get_ports(client_, nullptr, JACK_DEFAULT_MIDI_TYPE,
                                              JackPortIsPhysical | JackPortIsOutput)) {
        // Every physical MIDI capture port feeds midi_in.
        for (int i = 0; capture[i]; ++i) jack_connect(client_, capture[i], jack_port_name(midiIn_));
        jack_free(capture);
    }
}

void JackEngine::stop() {
    // A server that went away takes the process thread with it; asking it
    // to deactivate the client would only wait for an answer.
    if (active_ && !serverGone()) jack_deactivate(client_);
    // switchOff() then waits for any period still inside the plug-in and switches the host off.
    active_ = false;
    switchOff();
}

void JackEngine::reconfigure(const std::function<void()>& change) {
    // switchOff() waits out a running period, the change is made with no period inside the
    // plug-in, and switchOn() starts the host again.
    switchOff();
    change();
    switchOn();
}

void JackEngine::process(jack_nframes_t frames) {
    auto* left = static_cast<float*>(jack_port_get_buffer(outLeft_, frames));
    auto* right = static_cast<float*>(jack_port_get_buffer(outRight_, frames));
    // At most `room` events are copied and the rest of the period's events are dropped. An event
    // that jack_midi_event_get refuses takes no slot. The transport is queried every period.
    playPeriod(left, right, frames,
               [&](jack_midi_event_t* events, size_t room, jack_transport_state_t& state, jack_position_t& position) {
                   void* midi = jack_port_get_buffer(midiIn_, frames);
                   const jack_nframes_t available = jack_midi_get_event_count(midi);
                   size_t count = 0;
                   for (jack_nframes_t i = 0; i < available && count < room; ++i)
                       if (jack_midi_event_get(&events[count], midi, i) == 0) ++count;
                   state = jack_transport_query(client_, &position);
                   return count;
               });
}

int JackEngine::onProcess(jack_nframes_t frames, void* self) {
    static_cast<JackEngine*>(self)->process(frames);
    return 0;
}

int JackEngine::onBufferSize(jack_nframes_t frames, void* self) {
    static_cast<JackEngine*>(self)->follow(&VstHost::blockSize, &VstHost::setBlockSize, frames, "period", "frames");
    return 0;
}

int JackEngine::onSampleRate(jack_nframes_t rate, void* self) {
    static_cast<JackEngine*>(self)->follow(&VstHost::sampleRate, &VstHost::setSampleRate, rate, "sample rate", "Hz");
    return 0;
}

void JackEngine::follow(int (VstHost::*current)() const, void (VstHost::*set)(int), jack_nframes_t value,
                        const char* what, const char* unit) {
    // JACK announces the values it starts with too: those change nothing.
    if (static_cast<int>(value) == (host_->*current)()) return;
    VstHost* host = host_;
    reconfigure([host, set, value] { (host->*set)(static_cast<int>(value)); });
    // Prints e.g. "quaxel2-standalone: period now 512 frames", flushed so a reader of the
    // program's output sees it at once.
    std::printf("quaxel2-standalone: %s now %u %s\n", what, value, unit);
    std::fflush(stdout);
}

int JackEngine::onXrun(void* self) {
    // xruns() reports this count when the program ends.
    static_cast<JackEngine*>(self)->xruns_.fetch_add(1);
    return 0;
}

void JackEngine::onShutdown(jack_status_t, const char* reason, void* self) {
    // noteGone() keeps the reason, sets serverGone() so stop() skips jack_deactivate, and calls
    // `gone`.
    static_cast<JackEngine*>(self)->noteGone(reason);
}
