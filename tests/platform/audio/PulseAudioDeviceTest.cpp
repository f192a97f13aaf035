// The PulseAudio back end against a private sound server with a null sink (a real server, no sound
// card needed), and what the game picks when there is no server.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "platform/audio/AudioTestSupport.h"
#include "platform/audio/desktop/DesktopAudio.h"
#include "platform/audio/desktop/PulseAudioDevice.h"
#include "platform/core/Time.h"
#include "support/ChildProcess.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

using namespace audiotest;

namespace {

constexpr const char* kPulseBinary = "/usr/bin/pulseaudio";

// A sound server of the test's own, on a socket in a temporary folder, reached through PULSE_SERVER.
class PulseServer {
public:
    PulseServer() {
        if (!std::filesystem::exists(kPulseBinary)) return;
        std::filesystem::create_directories(dir_ / "home");
        std::filesystem::create_directories(dir_ / "pulse");
        socket_ = dir_ / "pulse/native";
        Start();
    }
    bool running() const { return !address_.empty(); }
    const std::string& address() const { return address_; }
    void Kill() { process_.reset(); }
    // A new server on the same socket (as a desktop's sound service restarting).
    bool Restart() {
        Kill();
        std::filesystem::remove(socket_);
        address_.clear();
        Start();
        return running();
    }

private:
    void Start() {
        // The server reads where to keep its state from the environment it starts with. Should the
        // test die before it can stop it, the server ends once no client has been there for a while.
        ScopedEnv home("HOME", dir_ / "home");
        ScopedEnv runtime("XDG_RUNTIME_DIR", dir_.path());
        ScopedEnv state("PULSE_RUNTIME_PATH", dir_ / "pulse");
        process_ = std::make_unique<ChildProcess>(
            kPulseBinary, std::vector<std::string>{
                              "-n", "--daemonize=no", "--exit-idle-time=20",
                              "--load=module-native-protocol-unix socket=" + socket_ + " auth-anonymous=1",
                              "--load=module-null-sink rate=48000"});
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!std::filesystem::exists(socket_) && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (std::filesystem::exists(socket_)) address_ = "unix:" + socket_;
    }

    TempDir dir_;
    std::string socket_, address_;
    std::unique_ptr<ChildProcess> process_;
};

// Lets real time pass while the engine runs frames, so the song clock is read as a game reads it.
void RunFor(platform::Engine& engine, double seconds) {
    const double until = platform::SteadySeconds() + seconds;
    while (platform::SteadySeconds() < until) {
        engine.RunFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Runs frames until the server reports sound played (a null sink takes a while to come down from
// its idle latency); false if it never does.
bool RunUntilHeard(platform::Engine& engine, const platform::PulseAudioDevice& pulse) {
    const double until = platform::SteadySeconds() + 5;
    while (pulse.PlayedAt().frames <= 0) {
        if (platform::SteadySeconds() > until) return false;
        RunFor(engine, 0.01);
    }
    return true;
}

// The game's audio system playing through a server of the test's own.
class PulsePlayback : public testing::Test {
protected:
    void SetUp() override {
        if (!server.running()) GTEST_SKIP() << "no PulseAudio server could be started";
        address.emplace("PULSE_SERVER", server.address());
        auto device = std::make_unique<platform::PulseAudioDevice>();
        pulse = device.get();
        ASSERT_TRUE(audio.SetDevice(std::move(device)));
        EXPECT_EQ(audio.device().name(), "pulse");
        // Until the sink plays the stream the clock waits at its start.
        EXPECT_EQ(audio.songTime(), 0.0);
        ASSERT_TRUE(RunUntilHeard(engine, *pulse));
    }

    PulseServer server;
    std::optional<ScopedEnv> address;
    platform::Engine engine;
    platform::AudioSystem& audio = engine.GetSystem<platform::AudioSystem>();
    platform::PulseAudioDevice* pulse = nullptr;
};

}  // namespace

TEST_F(PulsePlayback, PlaysTheMixerAndTheClockFollowsThePlayedPosition) {
    auto* s = platform::Node::Create("s")->AddComponent<platform::AudioSource>();
    s->SetClip(Constant(0.5f, 0.1));
    s->Play();
    RunFor(engine, 0.4);
    EXPECT_FALSE(s->isPlaying());  // heard out through the server
    const platform::SongClock::Report r0 = pulse->PlayedAt();
    // What was heard trails what was mixed by the stream's queue and the sink's buffer.
    EXPECT_LE(r0.frames, pulse->framesMixed());
    EXPECT_LT(pulse->framesMixed() - r0.frames, 48000 / 10);
    EXPECT_LT(platform::SteadySeconds() - r0.stamp, 0.05);  // reports keep coming

    // The reports say the sink plays 48,000 frames a second of steady time: each is true at its stamp.
    RunFor(engine, 0.5);
    const platform::SongClock::Report r1 = pulse->PlayedAt();
    EXPECT_NEAR(static_cast<double>(r1.frames - r0.frames) / 48000, r1.stamp - r0.stamp, 0.003);
    // The song clock keeps to the played position.
    const double played = audio.playedSongTime();
    ASSERT_FALSE(std::isnan(played));
    EXPECT_NEAR(audio.songTime(), played, 0.002);
    EXPECT_EQ(pulse->underruns(), 0);
}

TEST_F(PulsePlayback, TheClockHoldsWhenTheServerGoes) {
    RunFor(engine, 0.2);
    server.Kill();
    RunFor(engine, 0.2);  // past the hold
    const int64_t held = pulse->PlayedAt().frames;
    const double songTime = audio.songTime();
    RunFor(engine, 0.3);
    EXPECT_EQ(pulse->PlayedAt().frames, held);
    EXPECT_EQ(audio.songTime(), songTime);
    pulse->Stop();  // returns, with the server gone
}

TEST_F(PulsePlayback, PlaysOnWhenTheServerComesBack) {
    RunFor(engine, 0.2);
    server.Kill();
    RunFor(engine, 0.3);
    const int64_t held = pulse->PlayedAt().frames;
    const double songTime = audio.songTime();
    ASSERT_TRUE(server.Restart());
    // Tried every 2 s; the new server's null sink then takes a while to play the stream.
    const double until = platform::SteadySeconds() + 10;
    while (pulse->PlayedAt().frames <= held && platform::SteadySeconds() < until) RunFor(engine, 0.05);
    ASSERT_GT(pulse->PlayedAt().frames, held) << "playing again";
    RunFor(engine, 0.1);
    EXPECT_GT(audio.songTime(), songTime);  // the clock goes on from where it held, never back
    auto* s = platform::Node::Create("s")->AddComponent<platform::AudioSource>();
    s->SetClip(Constant(0.5f, 0.1));
    s->Play();
    RunFor(engine, 0.4);
    EXPECT_FALSE(s->isPlaying());  // the mixer is pulled again
}

TEST(PulseAudioDevice, WithoutAServerStartFails) {
    TempDir dir;
    ScopedEnv address("PULSE_SERVER", "unix:" + dir / "nobody-here");
    platform::MixerCore core(48000, platform::MixerLayout::Default());
    platform::PulseAudioDevice device;
    const platform::Status started = device.Start(core);
    ASSERT_FALSE(started);
    EXPECT_NE(started.error().find("PulseAudio"), std::string::npos) << started.error();
    device.Stop();  // nothing left running
}

// Which back end the game's sound card is: the PulseAudio server where one runs, SDL otherwise or
// when asked.
TEST(PulseAudioDevice, TheSoundCardIsTheServerUnlessAskedOtherwise) {
    struct Wish {
        const char* sdlDriver;
        const char* pulse;  // TILES_AUDIO_PULSE
        bool wanted;
    };
    for (const Wish w :
         {Wish{nullptr, nullptr, true}, Wish{"pulseaudio", nullptr, true}, Wish{"pulseaudio", "1", true},
          Wish{nullptr, "0", false}, Wish{"pulseaudio", "0", false}, Wish{"dummy", nullptr, false},
          Wish{"alsa", nullptr, false}}) {
        ScopedEnv sdl("SDL_AUDIODRIVER", w.sdlDriver);
        ScopedEnv pulse("TILES_AUDIO_PULSE", w.pulse);
        EXPECT_EQ(platform::PulseAudioWanted(), w.wanted)
            << (w.sdlDriver ? w.sdlDriver : "(unset)") << " / " << (w.pulse ? w.pulse : "(unset)");
    }

    // Opened for real (SDL's own PulseAudio driver is not opened here: under LeakSanitizer its
    // hot-plug thread leaves a request of libpulse's behind at shutdown).
    PulseServer server;
    if (!server.running()) GTEST_SKIP() << "no PulseAudio server could be started";
    TempDir dir;
    struct Case {
        const char* sdlDriver;
        bool serverUp;
        const char* device;
    };
    for (const Case c : {Case{"pulseaudio", true, "pulse"}, Case{"dummy", true, "sdl:dummy"},
                         Case{"pulseaudio", false, "sdl:dummy"}}) {  // neither reaches a server
        SCOPED_TRACE(std::string(c.sdlDriver) + (c.serverUp ? "" : " / no server"));
        ScopedEnv sdl("SDL_AUDIODRIVER", c.sdlDriver);
        ScopedEnv pulse("TILES_AUDIO_PULSE", nullptr);
        ScopedEnv away("PULSE_SERVER", c.serverUp ? server.address() : "unix:" + dir / "nobody-here");
        platform::Engine engine;
        auto& audio = engine.GetSystem<platform::AudioSystem>();
        ASSERT_TRUE(platform::UseSoundCard(audio));
        EXPECT_EQ(audio.device().name(), c.device);
    }
}
