// quaxel2-standalone-first-sound: how long a musician waits from starting
// quaxel2-standalone to hearing a note sent the moment it can take one. A
// JACK client of this tool's own watches for the program's ports, sends a
// note-on at the first frame of the first period after they connect, and
// finds the first audible frame on out_L. Several starts on one JACK server
// of the tool's own (dummy driver, 48 kHz, 256 frames); run by hand.
#include <jack/jack.h>
#include <jack/midiport.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/standalone/jack_harness.h"

namespace {

using namespace standalone_test;

// A frame counts as heard only when its absolute sample value is above this threshold.
constexpr float kAudible = 1e-4f;  // -80 dBFS

// State shared between main's measuring loop and the JACK process callback on JACK's thread, hence
// the atomics. `armed` gates the callback. `sent` and `heard` are reset for each run. `noteFrame`
// and `soundFrame` are frame times on JACK's clock, so their difference is a count of frames.
struct Listener {
    jack_client_t* client = nullptr;
    jack_port_t* noteOut = nullptr;
    jack_port_t* soundIn = nullptr;
    std::atomic<bool> armed{false};
    std::atomic<jack_nframes_t> noteFrame{0};
    std::atomic<jack_nframes_t> soundFrame{0};
    std::atomic<bool> sent{false};
    std::atomic<bool> heard{false};

    // The MIDI buffer is cleared every period, armed or not, so the port carries nothing but the
    // one note-on, written at offset 0.
    static int process(jack_nframes_t frames, void* self) {
        auto* listener = static_cast<Listener*>(self);
        void* midi = jack_port_get_buffer(listener->noteOut, frames);
        jack_midi_clear_buffer(midi);
        if (!listener->armed.load()) return 0;
        // The frame time of this period's first frame. With the note at offset 0, this is the
        // note's exact frame.
        const jack_nframes_t start = jack_last_frame_time(listener->client);
        // The note goes only once the note port has a connection. measureOnce links out_L to
        // `sound` before it links `note`, so by then the listener already hears out_L.
        if (!listener->sent.load() && jack_port_connected(listener->noteOut) > 0) {
            const jack_midi_data_t noteOn[3] = {0x90, 60, 100};
            jack_midi_event_write(midi, 0, noteOn, 3);
            listener->noteFrame.store(start);
            listener->sent.store(true);
        }
        const auto* in = static_cast<const float*>(jack_port_get_buffer(listener->soundIn, frames));
        // The scan starts in the period the note was sent. Only the first frame above kAudible is
        // kept: with start 96000 and i 37, soundFrame is 96037.
        if (listener->sent.load() && !listener->heard.load())
            for (jack_nframes_t i = 0; i < frames; ++i)
                if (std::abs(in[i]) > kAudible) {
                    listener->soundFrame.store(start + i);
                    listener->heard.store(true);
                    break;
                }
        return 0;
    }
};

// Connects two ports, or finds them connected already.
bool linked(jack_client_t* client, const std::string& from, const std::string& to) {
    // jack_connect reports EEXIST for a pair that is already connected, which counts as linked
    // here.
    const int result = jack_connect(client, from.c_str(), to.c_str());
    return result == 0 || result == EEXIST;
}

// One run's three figures, in milliseconds.
struct Measure {
    double toPortsMs;  // start to the program's ports taking connections
    double noteToSoundMs;
    double startToSoundMs;
};

// Starts the program under a new client name per run, so ports left over from an earlier run never
// match. It polls every 200 µs, for up to 20 s, until the ports exist and both links succeed and
// the note is heard. It returns false if nothing became audible.
bool measureOnce(const JackServer& server, Listener& listener, const std::string& dir, int run, Measure& measure) {
    const std::string name = "first-sound-" + std::to_string(run);
    auto environment = server.environment();
    // Each run gets its own XDG_STATE_HOME, so runs share nothing the program keeps there.
    environment.push_back("XDG_STATE_HOME=" + dir + "/state-" + std::to_string(run));
    listener.sent = false;
    listener.heard = false;
    // `armed` is set last, after the flags are cleared, so the callback never acts on a `sent` or
    // `heard` left from the previous run.
    listener.armed = true;
    // The launch moment on JACK's frame clock, the same clock as soundFrame.
    const jack_nframes_t launched = jack_frame_time(listener.client);
    const auto launchedAt = std::chrono::steady_clock::now();
    Process app({QUAXEL2_STANDALONE, "--no-gui", "--no-connect", "--jack-name", name}, environment,
                dir + "/" + name + ".out", dir + "/" + name + ".err");
    const std::string midiIn = name + ":midi_in", outLeft = name + ":out_L";
    const auto deadline = launchedAt + std::chrono::seconds(20);
    bool connected = false;
    while (std::chrono::steady_clock::now() < deadline && !listener.heard.load()) {
        // Its ports can be connected once its client is active.
        if (!connected && jack_port_by_name(listener.client, midiIn.c_str()) &&
            jack_port_by_name(listener.client, outLeft.c_str()) &&
            linked(listener.client, outLeft, jack_port_name(listener.soundIn)) &&
            linked(listener.client, jack_port_name(listener.noteOut), midiIn)) {
            // Wall-clock time when both links first succeeded. The 200 µs poll bounds its
            // resolution.
            measure.toPortsMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - launchedAt)
                                    .count();
            connected = true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // The callback is disarmed before the program is stopped, so it writes nothing more for this
    // run.
    listener.armed = false;
    app.signal(SIGTERM);
    app.wait(10);
    if (!listener.heard.load()) {
        std::fprintf(stderr, "run %d: no sound\n%s", run, readFile(dir + "/" + name + ".err").c_str());
        return false;
    }
    const double rate = jack_get_sample_rate(listener.client);
    // Frames converted to milliseconds: 512 frames at 48000 Hz give 10.67 ms. soundFrame is found
    // only after the note is sent, so the difference is never negative.
    measure.noteToSoundMs = (listener.soundFrame.load() - listener.noteFrame.load()) * 1000.0 / rate;
    // The difference is taken in unsigned jack_nframes_t, so it stays right across a wrap of the
    // frame counter: 24000 frames at 48000 Hz give 500 ms.
    measure.startToSoundMs = static_cast<jack_nframes_t>(listener.soundFrame.load() - launched) * 1000.0 / rate;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // `--runs N` is read only as the first two arguments; otherwise 5 runs. A non-numeric N gives
    // 0 runs, and then the tool exits 1.
    const int runs = argc > 2 && std::string(argv[1]) == "--runs" ? std::atoi(argv[2]) : 5;
    char pattern[] = "/tmp/quaxel2-first-sound-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string dir = pattern;
    JackServer server(48000, 256);
    if (!server.up()) {
        std::fprintf(stderr, "jackd did not start\n");
        return 1;
    }
    // The server's settings go into this process's environment so jack_client_open below reaches
    // the tool's own server. putenv keeps the string itself, so the copies are never freed.
    for (const std::string& setting : server.environment()) putenv(strdup(setting.c_str()));
    Listener listener;
    // JackNoStartServer makes the open fail rather than start some other server.
    listener.client = jack_client_open("first-sound-listener", JackNoStartServer, nullptr);
    if (!listener.client) return 1;
    listener.noteOut = jack_port_register(listener.client, "note", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    listener.soundIn = jack_port_register(listener.client, "sound", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    // JACK takes the process callback only before jack_activate.
    jack_set_process_callback(listener.client, &Listener::process, &listener);
    jack_activate(listener.client);

    std::vector<Measure> measures;
    for (int run = 0; run < runs; ++run) {
        Measure measure{};
        if (measureOnce(server, listener, dir, run, measure)) measures.push_back(measure);
    }
    jack_client_close(listener.client);
    std::system(("rm -rf " + dir).c_str());
    // Nothing was heard in any run; the temporary directory is already removed.
    if (measures.empty()) return 1;
    // Returns (median, worst). With an even count it takes the upper middle value: 4 sorted values
    // give index 2.
    auto median = [&](double Measure::*field) {
        std::vector<double> values;
        for (const Measure& m : measures) values.push_back(m.*field);
        std::sort(values.begin(), values.end());
        return std::make_pair(values[values.size() / 2], values.back());
    };
    const auto ports = median(&Measure::toPortsMs), note = median(&Measure::noteToSoundMs),
               total = median(&Measure::startToSoundMs);
    std::printf("%zu starts at 48 kHz, 256 frames a period (median / worst):\n", measures.size());
    std::printf("  start to its ports connected: %6.1f / %7.1f ms\n", ports.first, ports.second);
    std::printf("  note sent to first sound:    %7.1f / %7.1f ms\n", note.first, note.second);
    std::printf("  start to first audible frame: %6.1f / %7.1f ms\n", total.first, total.second);
    return 0;
}
