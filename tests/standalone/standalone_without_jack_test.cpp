// quaxel2-standalone where no JACK server runs: it plays through a
// PulseAudio server when one answers, and where no output exists at all it
// says so in one line and ends with status 1.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "jack_harness.h"
#include "tests/e2e/render_harness.h"

namespace {

using namespace standalone_test;
using render_test::ScratchDir;

const std::string kStandalone = QUAXEL2_BINARY_DIR "/quaxel2-standalone";

// A PulseAudio server of the test's own, on a socket in a scratch folder,
// playing into a null sink: what a desktop without JACK offers.
class PulseServer {
public:
    explicit PulseServer(const ScratchDir& dir)
        : socket_(dir.path("pulse-native")),
          environment_({"HOME=" + dir.path(""), "XDG_RUNTIME_DIR=" + dir.path(""),
                        "PULSE_RUNTIME_PATH=" + dir.path(""), "PULSE_SERVER=unix:" + socket_}) {
        server_ = std::make_unique<Process>(
            std::vector<std::string>{"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                                     "--use-pid-file=no", "--disable-shm=yes",
                                     "--load=module-null-sink sink_name=quaxel2_test rate=48000",
                                     "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket_},
            environment_, dir.path("pulse.log"), dir.path("pulse.log"));
        for (int attempt = 0; attempt < 100 && !up_; ++attempt) {
            up_ = run({"pactl", "info"}) == 0;
            if (!up_) usleep(100000);
        }
    }
    ~PulseServer() { stop(SIGTERM); }
    // Ends the server now; SIGKILL as a crash would.
    void stop(int signal = SIGKILL) {
        server_->signal(signal);
        server_->wait(5);
    }
    bool up() const { return up_; }
    const std::vector<std::string>& environment() const { return environment_; }
    // Runs a client program to its end with its output in `out`; its exit code, or -1.
    int run(const std::vector<std::string>& argv, const std::string& out = "/dev/null") const {
        Process client(argv, environment_, out);
        if (!client.wait(10)) return -1;
        return client.exited() ? client.exitCode() : -1;
    }

private:
    std::string socket_;
    std::vector<std::string> environment_;
    std::unique_ptr<Process> server_;
    bool up_ = false;
};

// Where no JACK server of this name runs and none may be started.
std::vector<std::string> withoutJack(const ScratchDir& dir) {
    return {"JACK_DEFAULT_SERVER=" + uniqueName("quaxel2-absent"), "JACK_NO_START_SERVER=1",
            "XDG_STATE_HOME=" + dir.path("state")};
}

class StandaloneOnPulseAudio : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pulse.up()) << readFile(dir.path("pulse.log")); }

    // Starts the program and waits until it plays.
    std::unique_ptr<Process> start(const std::vector<std::string>& args) {
        std::vector<std::string> environment = withoutJack(dir);
        environment.insert(environment.end(), pulse.environment().begin(), pulse.environment().end());
        std::vector<std::string> argv = {kStandalone, "--no-gui"};
        argv.insert(argv.end(), args.begin(), args.end());
        auto app = std::make_unique<Process>(argv, environment, dir.path("out"), dir.path("err"));
        EXPECT_TRUE(waitForText(dir.path("out"), "playing through PulseAudio", 10)) << readFile(dir.path("err"));
        return app;
    }

    ScratchDir dir;
    PulseServer pulse{dir};
};

TEST_F(StandaloneOnPulseAudio, PlaysThroughItAndEndsWithItsStateSaved) {
    auto app = start({"--program", "3"});
    EXPECT_NE(readFile(dir.path("out")).find("program 3 "), std::string::npos) << readFile(dir.path("out"));

    // The server has its stream, and the stream stays as periods go by.
    usleep(500000);
    ASSERT_EQ(pulse.run({"pactl", "list", "short", "sink-inputs"}, dir.path("inputs")), 0);
    const std::string inputs = readFile(dir.path("inputs"));
    EXPECT_EQ(std::count(inputs.begin(), inputs.end(), '\n'), 1) << inputs;

    app->signal(SIGTERM);
    ASSERT_TRUE(app->wait(10));
    EXPECT_TRUE(app->exited());
    EXPECT_EQ(app->exitCode(), 0) << readFile(dir.path("err"));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path("state/quaxel2/last.state")));
}

TEST_F(StandaloneOnPulseAudio, AServerThatGoesAwayIsReportedAndTheStateKept) {
    auto app = start({});
    pulse.stop();
    ASSERT_TRUE(app->wait(10)) << "still running without a server";
    EXPECT_TRUE(app->exited());
    EXPECT_EQ(app->exitCode(), 1);
    EXPECT_NE(readFile(dir.path("err")).find("the PulseAudio server went away"), std::string::npos)
        << readFile(dir.path("err"));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path("state/quaxel2/last.state")));
}

TEST(StandaloneWithoutJack, SaysSoInOneLineAndEndsWithStatus1WhenNoOutputExists) {
    if (std::filesystem::exists("/dev/snd")) GTEST_SKIP() << "this machine has ALSA devices to play through";
    ScratchDir dir;
    std::vector<std::string> environment = withoutJack(dir);
    environment.push_back("PULSE_SERVER=unix:" + dir.path("no-pulse-here"));
    Process app({kStandalone, "--no-gui"}, environment, dir.path("out"), dir.path("err"));
    ASSERT_TRUE(app.wait(10));
    EXPECT_TRUE(app.exited());
    EXPECT_EQ(app.exitCode(), 1);
    const std::string err = readFile(dir.path("err"));
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("no JACK server is running"), std::string::npos) << err;
    EXPECT_EQ(readFile(dir.path("out")), "");
    EXPECT_FALSE(std::filesystem::exists(dir.path("state")));
}

}  // namespace
