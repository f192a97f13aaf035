// A device that mixes a queue of buffers ahead of playback, refilled in bursts once per frame (as
// the browser's does): the song clock follows what has been played, not what has been mixed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/audio/AudioTestSupport.h"
#include "platform/core/Time.h"

namespace {

double g_now = 500.0;
double FakeNow() { return g_now; }

constexpr int kRate = 48000;
constexpr int kBuffer = 1024;
constexpr double kLatency = 0.012;  // what lies beyond the played position

// Keeps `queued` buffers ahead of playback; plays in steps of `step` frames (the position moves as
// the browser renders, not smoothly).
class QueueDevice : public platform::AudioDevice {
public:
    QueueDevice(int queued, int step) : queued_(queued), step_(step) {}

    platform::Status Start(platform::MixerCore& core) override {
        core_ = &core;
        Refill();
        return platform::Status::Ok();
    }
    void Stop() override { core_ = nullptr; }
    std::string name() const override { return "queue"; }
    int64_t framesPlayed() const override { return played_; }
    double callbackPeriod() const override { return static_cast<double>(kBuffer) / kRate; }
    double outputLatency() const override { return kLatency; }

    // Plays on for `seconds` of real time (no further than what was mixed).
    void Play(double seconds) {
        exact_ = std::min(exact_ + seconds * kRate, static_cast<double>(mixed_));
        played_ = static_cast<int64_t>(exact_) / step_ * step_;
    }
    // Mixes whole buffers until `queued` wait: nothing for a while, then several at once.
    void Refill() {
        std::vector<float> buf(kBuffer * 2);
        while (mixed_ - played_ < static_cast<int64_t>(queued_) * kBuffer) {
            core_->Render(buf.data(), kBuffer);
            out_.insert(out_.end(), buf.begin(), buf.end());
            mixed_ += kBuffer;
        }
    }
    double exact() const { return exact_; }
    const std::vector<float>& out() const { return out_; }

private:
    platform::MixerCore* core_ = nullptr;
    int queued_, step_;
    double exact_ = 0;
    int64_t played_ = 0, mixed_ = 0;
    std::vector<float> out_;  // everything mixed, from the device's start
};

struct Rig {
    platform::Engine engine;
    platform::AudioSystem& audio = engine.GetSystem<platform::AudioSystem>();
    QueueDevice* device = nullptr;
    int64_t before = 0;  // mixer frames mixed by the capture device before the switch

    void Use(int queued, int step) {
        audio.capture()->SetFollowClock(false);
        audio.capture()->Mix(4800);  // the mixer's frames do not start at the new device's first
        audio.Flush();
        before = audio.framesMixed();
        audio.SetSteadySource(&FakeNow);
        auto d = std::make_unique<QueueDevice>(queued, step);
        device = d.get();
        ASSERT_TRUE(audio.SetDevice(std::move(d)));
    }
    ~Rig() { audio.SetSteadySource(nullptr); }

    // One engine frame: time passes, the game reads the clock, the frame's commands go out and the
    // device tops its queue up.
    double Frame(double seconds = 1.0 / 60.0) {
        g_now += seconds;
        device->Play(seconds);
        ++platform::Time::frameCount;
        const double t = audio.songTime();
        audio.Flush();
        device->Refill();
        audio.Flush();
        return t;
    }
    // The song time at which the listener hears the device's current exact position.
    double Heard() const { return (before + device->exact()) / kRate - kLatency; }
};

struct QueuedDevice : testing::Test, Rig {};

}  // namespace

TEST(PlayedClock, FollowsThePlayedPositionNotTheMixedOneAndNeverStepsBack) {
    struct Case {
        const char* name;
        int queued, step;
    };
    for (const Case c : {Case{"8 buffers, moves per render quantum", 8, 128},
                         Case{"16 buffers, moves in 10 ms steps", 16, 480}}) {
        SCOPED_TRACE(c.name);
        Rig f;
        f.Use(c.queued, c.step);
        double last = -1, worst = 0, ahead = 0;
        for (int i = 0; i < 60 * 10; ++i) {
            const double t = f.Frame();
            ASSERT_GE(t, last) << "stepped back at frame " << i;
            if (i > 0) {
                EXPECT_LT(t - last, 1.0 / 60.0 * 1.3) << "jumped at frame " << i;
            }
            last = t;
            if (i >= 60) {
                worst = std::max(worst, std::fabs(t - f.Heard()));
                ahead = std::max(ahead, f.audio.dspTime() - t);
            }
        }
        EXPECT_LT(worst, 0.003);
        // The mixer runs a queue ahead; the clock does not.
        EXPECT_GT(ahead, (c.queued - 1) * kBuffer / double(kRate));
        EXPECT_NEAR(f.audio.playedSongTime(), f.Heard(), c.step / double(kRate) + 1e-9);
    }
}

TEST_F(QueuedDevice, HoldsWhilePlaybackStops) {
    Use(8, 128);
    for (int i = 0; i < 120; ++i) Frame();
    // The context is suspended (the page hidden): the position holds, frames still come.
    const double stopped = Heard();
    double t = 0;
    for (int i = 0; i < 60; ++i) {
        g_now += 1.0 / 60.0;
        ++platform::Time::frameCount;
        t = audio.songTime();
    }
    // It runs on only a moment: the hold time, one period and the frame it notices in.
    const double period = device->callbackPeriod();
    EXPECT_LE(t - stopped, platform::SongClock::HoldAfter(period) + period + 1.0 / 60.0);
    double last = t;
    for (int i = 0; i < 180; ++i) {
        t = Frame();
        ASSERT_GE(t, last);
        last = t;
    }
    EXPECT_NEAR(t, Heard(), 0.003);
}

TEST_F(QueuedDevice, AScheduledStartIsHeardAtItsSongTime) {
    Use(8, 128);
    for (int i = 0; i < 90; ++i) Frame();
    const double at = audio.songTime() + 0.5;  // beyond what is already queued
    auto* source = platform::Node::Create("source")->AddComponent<platform::AudioSource>();
    source->SetClip(audiotest::Constant(0.5f, 0.2));
    source->SetOutputAudioMixerGroup(audio.mixer().FindGroup("Sfx"));
    source->PlayAtFrame(audio.MixerFrameAt(at));
    double heardAt = -1;
    for (int i = 0; i < 60 && heardAt < 0; ++i) {
        const double t = Frame();
        // The first frame of the clip, in the device's own output, against what has been played.
        const int64_t first = audiotest::FirstAbove(audiotest::Channel(device->out()), 0.1);
        if (first >= 0 && device->exact() >= first) heardAt = t;
        if (first >= 0) {
            EXPECT_EQ(before + first, audio.MixerFrameAt(at));
        }
    }
    ASSERT_GE(heardAt, 0) << "the clip was heard";
    // Heard within the frame in which the played position passed it.
    EXPECT_NEAR(heardAt, at, 1.0 / 60.0 + 0.003);
}

// A start scheduled no sooner than what the queue already holds is heard whole: nothing of the clip's
// beginning falls into buffers mixed before the command arrived.
TEST(PlayedClock, AStartPastWhatIsMixedAheadIsHeardWhole) {
    for (int queued : {8, 16}) {
        SCOPED_TRACE(queued);
        Rig rig;
        rig.Use(queued, 128);
        for (int i = 0; i < 90; ++i) rig.Frame();
        const double ahead = rig.audio.mixedAhead();
        EXPECT_GT(ahead, (queued - 2.0) * kBuffer / kRate);
        const double at = rig.audio.songTime() + ahead;
        EXPECT_GE(rig.audio.MixerFrameAt(at), rig.audio.framesMixed());
        auto* source = platform::Node::Create("source")->AddComponent<platform::AudioSource>();
        source->SetClip(audiotest::Constant(0.5f, 0.1));
        source->SetOutputAudioMixerGroup(rig.audio.mixer().FindGroup("Sfx"));
        source->PlayAtFrame(rig.audio.MixerFrameAt(at));
        for (int i = 0; i < 60; ++i) rig.Frame();
        const std::vector<float> left = audiotest::Channel(rig.device->out());
        const auto loud = std::count_if(left.begin(), left.end(), [](float v) { return v > 0.1f; });
        EXPECT_EQ(loud, kRate / 10);
        EXPECT_EQ(rig.before + audiotest::FirstAbove(left, 0.1), rig.audio.MixerFrameAt(at));
    }
}
