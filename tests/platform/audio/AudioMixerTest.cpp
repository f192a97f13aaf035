// The mixer's exposed parameters and the key-holding pitch stage on the music group.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/audio/AudioTestSupport.h"
#include "platform/audio/MixerCore.h"

using namespace audiotest;

namespace {

// What the music player sets for a speed factor s.
float MyPitchFor(float s) { return std::clamp(1.0f / s, 0.6f, 1.0f); }

struct KeyCase {
    float rate;
    float myPitch;
    double heardHz;  // a 440 Hz tone comes out at this
};

class KeyHolding : public AudioFixture, public testing::WithParamInterface<KeyCase> {};

}  // namespace

TEST_F(AudioFixture, MixerExposesItsParametersByName) {
    platform::AudioMixer& m = audio.mixer();
    ASSERT_NE(m.FindGroup("Music"), nullptr);
    EXPECT_EQ(m.FindGroup("Music")->audioMixer(), &m);
    EXPECT_EQ(m.FindGroup("Nope"), nullptr);
    float v = -1;
    ASSERT_TRUE(m.GetFloat("MyPitch", v));
    EXPECT_FLOAT_EQ(v, 1.0f);
    EXPECT_FALSE(m.SetFloat("NoSuchParameter", 1.0f));
    EXPECT_FALSE(m.GetFloat("NoSuchParameter", v));
    EXPECT_TRUE(m.SetFloat("MyPitch", 0.1f));  // held to the stage's range
    m.GetFloat("MyPitch", v);
    EXPECT_FLOAT_EQ(v, 0.5f);
    EXPECT_TRUE(m.ClearFloat("MyPitch"));
    m.GetFloat("MyPitch", v);
    EXPECT_FLOAT_EQ(v, 1.0f);
}

TEST_F(AudioFixture, GroupVolumeInDecibels) {
    AudioSource* s = Source(Constant(0.5f, 0.5));
    audio.mixer().SetFloat("SfxVolume", -6.0206f);
    s->Play();
    Mix(256);
    EXPECT_NEAR(Peak(Left()), 0.25f, 1e-4);
    audio.mixer().SetFloat("MasterVolume", -80.0f);
    Mix(256);
    EXPECT_EQ(Peak(Left(), 256), 0.0f);
}

// Three notes at half scale add up to 1.5: the master turns the mix down instead of clipping it,
// and gives the gain back once the mix fits again.
TEST_F(AudioFixture, MasterLimitsALoudMixAndRecovers) {
    AudioSource* quiet = Source(Constant(0.5f, 2.0));
    std::vector<AudioSource*> loud = {Source(Constant(0.5f, 2.0)), Source(Constant(0.5f, 2.0))};
    quiet->Play();
    for (auto* s : loud) s->Play();
    Mix(4800);
    const float ceiling = platform::MixerCore::kLimiterCeiling;
    EXPECT_LE(Peak(Left()), ceiling);
    EXPECT_GT(Peak(Left(), 2400), ceiling - 1e-3f);  // turned down to the ceiling, not below
    for (auto* s : loud) s->Stop();
    Mix(48000);  // a second: long past the release
    EXPECT_NEAR(Peak(Left(), 4800 + 24000), 0.5f, 1e-3f);
    EXPECT_GT(Peak(Left(), 4800 + 24000), 0.499f);
}

TEST_P(KeyHolding, ToneKeepsItsKeyUpToTheCompensationLimit) {
    const KeyCase c = GetParam();
    ASSERT_GT(audio.core().groupLatencyFrames(1), 0) << "no pitch stage installed";
    EXPECT_NEAR(MyPitchFor(c.rate), c.myPitch, 1e-3);
    AudioSource* s = Source(Sine(440.0, 8.0), "Music");
    s->SetPitch(c.rate);
    audio.mixer().SetFloat("MyPitch", MyPitchFor(c.rate));
    s->Play();
    for (int i = 0; i < 48000 * 2 / 256; ++i) Mix(256);
    const auto left = Left();
    // Measured over a second once the stage has filled.
    const double hz = ZeroCrossingHz(left, 24000, 72000);
    EXPECT_NEAR(hz, c.heardHz, c.heardHz * 0.01) << "rate " << c.rate;
    // Tempo follows the rate: the clip position moves `rate` seconds per second, from the moment the
    // start comes out of the stage.
    const double delay = audio.core().groupLatencyFrames(1) / 48000.0;
    EXPECT_NEAR(s->time(), (2.0 - delay) * c.rate, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Rates, KeyHolding,
                         testing::Values(KeyCase{1.0f, 1.0f, 440.0}, KeyCase{1.2f, 0.8333f, 440.0},
                                         KeyCase{1.5f, 0.6667f, 440.0}, KeyCase{2.0f, 0.6f, 528.0}));

// A click at 0.5 s in a 1 s clip, for starts through the music group's pitch stage.
AudioClipPtr ClickAtHalfSecond() {
    std::vector<float> v(48000 * 2, 0.0f);
    for (int i = 24000; i < 24480; ++i)
        v[2 * i] = v[2 * i + 1] =
            0.5f * static_cast<float>(std::sin(2 * M_PI * 1000.0 * (i - 24000) / 48000));
    return AudioClip::Create("click", 2, 48000, std::move(v));
}

TEST_F(AudioFixture, ScheduledMusicComesOutOfThePitchStageAtItsFrame) {
    // Played from 0.4 s, heard from frame `at`: the click comes 0.1 s after it, delay and all, and
    // the position reported is the one being heard.
    AudioSource* s = Source(ClickAtHalfSecond(), "Music");
    for (int i = 0; i < 40; ++i) Mix(256);  // let the stage settle
    const int64_t at = capture.framesMixed() + 4800;
    s->SetTime(0.4f);
    s->PlayAtFrame(at);
    for (int i = 0; i < 60; ++i) Mix(256);
    const int64_t onset = FirstAbove(Left(), 0.05f, at - 4800);
    ASSERT_GT(onset, 0);
    EXPECT_NEAR(static_cast<double>(onset - at), 4800.0, 48000 * 0.002);
    EXPECT_NEAR(s->time(), 0.4 + (capture.framesMixed() - at) / 48000.0, 0.002);
}

TEST_F(AudioFixture, ImmediateMusicStartLosesNothingOfTheClip) {
    // Started at once, the clip is heard one stage delay later, from its very first frame.
    AudioSource* s = Source(ClickAtHalfSecond(), "Music");
    for (int i = 0; i < 40; ++i) Mix(256);
    const int64_t start = capture.framesMixed();
    const int delay = audio.core().groupLatencyFrames(1);
    s->Play();
    for (int i = 0; i < 300; ++i) Mix(256);
    const int64_t onset = FirstAbove(Left(), 0.05f, start);
    ASSERT_GT(onset, 0);
    EXPECT_NEAR(static_cast<double>(onset - start), 24000.0 + delay, 48000 * 0.002);
    EXPECT_NEAR(s->time(), 0.0, 1e-6) << "a clip played to its end rewinds";
}

TEST_F(AudioFixture, SixSecondRecordingPlaysSixSecondsThroughThePitchStage) {
    // Scheduled from its first frame, it comes out whole: nothing cut at the start or the end.
    AudioSource* s = Source(Sine(440.0, 6.0), "Music");
    for (int i = 0; i < 40; ++i) Mix(256);
    s->PlayAtFrame(capture.framesMixed() + 4800);
    for (int i = 0; i < 48000 * 7 / 256; ++i) Mix(256);
    const std::vector<float> left = Left();
    const int64_t first = FirstAbove(left, 0.05f);
    int64_t last = static_cast<int64_t>(left.size()) - 1;
    while (last > 0 && std::fabs(left[static_cast<size_t>(last)]) <= 0.05f) --last;
    ASSERT_GT(first, 0);
    EXPECT_NEAR(static_cast<double>(last - first) / 48000.0, 6.0, 0.003);
}

// The music group's reverb: silent at 0, a tail after the sound at a higher amount, none again at 0.
TEST_F(AudioFixture, MusicReverbAddsATailOnlyWhileItsAmountIsSet) {
    auto tailAfterBurst = [&](float amount) {
        audio.mixer().SetFloat("MusicReverb", amount);
        AudioSource* s = Source(Constant(0.5f, 0.05), "Music");
        s->Play();
        const size_t from = capture.captured().size() / 2;
        Mix(48000 / 2);
        // Past the burst and the pitch stage's delay: what is left is the room.
        const std::vector<float> left = Left();
        return Peak(left, static_cast<int64_t>(from) + 48000 / 5, static_cast<int64_t>(left.size()));
    };
    EXPECT_EQ(tailAfterBurst(0.0f), 0.0f);
    EXPECT_GT(tailAfterBurst(0.8f), 0.005f);
    EXPECT_EQ(tailAfterBurst(0.0f), 0.0f);
    float v = -1;
    EXPECT_TRUE(audio.mixer().SetFloat("MusicReverb", 3.0f));
    audio.mixer().GetFloat("MusicReverb", v);
    EXPECT_FLOAT_EQ(v, 1.0f);
}

TEST(MixerLayout, ReverbParameterNeedsAGroupWithAReverb) {
    platform::MixerLayout l = platform::MixerLayout::Default();
    EXPECT_EQ(l.Validate(), "");
    l.params.push_back({"SfxReverb", 2, platform::MixerParamTarget::ReverbAmount, 0, 0, 1});
    EXPECT_EQ(l.Validate(), "parameter SfxReverb drives a reverb its group does not have");
}
