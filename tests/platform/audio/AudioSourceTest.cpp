// Sources on the capture device: start times, seeking, volume, position rules and voice reuse.
#include <gtest/gtest.h>

#include "platform/audio/AudioTestSupport.h"
#include "platform/core/Random.h"

using namespace audiotest;

namespace {

struct DelayCase {
    double delay;
    int64_t expectedOffset;  // frames after the block that takes the command
};

class DelayedStart : public AudioFixture, public testing::WithParamInterface<DelayCase> {};

}  // namespace

TEST_P(DelayedStart, BeginsOnTheRightSample) {
    Mix(1000);  // the mixer clock is not at zero, nor on a block boundary
    // The fixture records from its construction and nothing is cleared here, so a mixer frame
    // number is also an index into Left(). With 1000 frames mixed, a delay of 0.001 s puts the
    // first sound at 1000 + 48 = 1048.
    const int64_t taken = capture.framesMixed();
    AudioSource* s = Source(Constant(0.5f, 0.5));
    s->PlayDelayed(static_cast<float>(GetParam().delay));
    EXPECT_TRUE(s->isPlaying());
    Mix(9000);
    EXPECT_EQ(FirstAbove(Left(), 0.0f), taken + GetParam().expectedOffset);
}

// The last row reaches 0.1 s by a division whose double need not equal the literal 0.1. Both must
// land on frame 4800; cutting off a product just under it would start one sample early.
INSTANTIATE_TEST_SUITE_P(Delays, DelayedStart,
                         testing::Values(DelayCase{0.0, 0}, DelayCase{0.001, 48}, DelayCase{0.1, 4800},
                                         DelayCase{0.12 / 1.2, 4800}));

TEST_F(AudioFixture, ScheduledStartUsesTheMixerClockAndLateOnesStartAtOnce) {
    Mix(300);
    AudioSource* onTime = Source(Constant(0.25f, 0.5));
    onTime->PlayScheduled(1234.0 / audio.sampleRate());
    Mix(2000);
    const auto left = Left();
    EXPECT_EQ(FirstAbove(left, 0.0f), 1234);
    EXPECT_FLOAT_EQ(left[1234], 0.25f);

    AudioSource* late = Source(Constant(0.5f, 0.5));
    // 0.001 s is frame 48, while 2300 frames are already mixed. The first clip fills frames 1234
    // to 25233, so it still sounds when this one joins, and the two add up to 0.25 + 0.5 = 0.75.
    late->PlayScheduled(0.001);  // long past
    const int64_t taken = capture.framesMixed();
    Mix(100);
    EXPECT_FLOAT_EQ(Left()[taken], 0.75f);
}

TEST_F(AudioFixture, ClipAtAnotherRateStartsOnTimeAndKeepsItsLength) {
    AudioSource* s = Source(Constant(0.5f, 1.0, 44100));
    s->PlayDelayed(0.1f);
    Mix(48000 * 2);
    const auto left = Left();
    EXPECT_EQ(FirstAbove(left, 0.0f), 4800);
    int64_t last = 0;
    for (int64_t i = 0; i < static_cast<int64_t>(left.size()); ++i)
        if (left[i] != 0) last = i;
    // 44100 clip frames at 44100 Hz last one second, which is 48000 output frames. The slack of 2
    // covers the inclusive last index and the resampler's edge.
    EXPECT_NEAR(last - 4800, 48000, 2);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioFixture, SeekStartsOnTheExactFrameAndTimeFollowsTheMix) {
    AudioSource* s = Source(Ramp(48000));
    s->SetTime(0.5f);
    EXPECT_FLOAT_EQ(s->time(), 0.5f);
    s->Play();
    Mix(4800);
    const auto left = Left();
    EXPECT_FLOAT_EQ(left[0], 24001 / 1048576.0f);
    EXPECT_FLOAT_EQ(left[4799], (24000 + 4799 + 1) / 1048576.0f);
    EXPECT_FLOAT_EQ(s->time(), 0.6f);
    EXPECT_EQ(s->timeSamples(), 28800);

    // A seek while playing moves the read head from the next block on.
    s->SetTimeSamples(100);
    EXPECT_EQ(s->timeSamples(), 100);
    capture.ClearCaptured();
    Mix(10);
    EXPECT_FLOAT_EQ(Left()[0], 101 / 1048576.0f);
}

TEST_F(AudioFixture, SeekIsHeldToTheClipAndATimeAtTheEndPlaysNothing) {
    AudioSource* s = Source(Ramp(4800));
    s->SetTime(5.0f);
    EXPECT_FLOAT_EQ(s->time(), 0.1f);
    s->SetTime(-1.0f);
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
    s->SetTime(0.1f);  // exactly the length
    s->Play();
    Mix(256);
    EXPECT_EQ(FirstAbove(Left(), 0.0f), -1);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0.0f);  // an ended clip rewinds
}

TEST_F(AudioFixture, SeekAtAnotherRateLandsOnTheClipsOwnFrame) {
    AudioSource* s = Source(Ramp(44100, 44100));
    s->SetTime(0.25f);
    EXPECT_EQ(s->timeSamples(), 11025);
    s->Play();
    // One frame is enough: the seek lands on 0.25 * 44100 = 11025, and the first output sample
    // falls on that frame with nothing blended in from its neighbour.
    Mix(1);
    EXPECT_FLOAT_EQ(Left()[0], 11026 / 1048576.0f);
}

TEST_F(AudioFixture, VolumeIsHeldToOneAndScalesTheOutput) {
    struct Case {
        float set, held, level;
    };
    for (Case c : {Case{2.0f, 1.0f, 0.5f}, Case{1.0f, 1.0f, 0.5f}, Case{0.25f, 0.25f, 0.125f},
                   Case{-1.0f, 0.0f, 0.0f}}) {
        capture.ClearCaptured();
        AudioSource* s = Source(Constant(0.5f, 0.1));
        s->SetVolume(c.set);
        EXPECT_FLOAT_EQ(s->volume(), c.held) << c.set;
        s->Play();
        Mix(256);
        EXPECT_FLOAT_EQ(Peak(Left()), c.level) << c.set;
        // The clip runs for 4800 frames and only 256 are mixed, so without this the source would
        // still sound and add to the next case's peak.
        platform::DestroyImmediate(s->node());
    }
}

TEST_F(AudioFixture, PauseStopAndPlayFollowThePositionRules) {
    AudioSource* s = Source(Ramp(48000));
    s->Play();
    Mix(1000);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    Mix(500);
    // The 500 frames mixed during the pause do not move the position. Output 1000 to 1499 is
    // silence, and output 1500 carries on with clip frame 1000, which holds 1001.
    EXPECT_EQ(s->timeSamples(), 1000);
    s->UnPause();
    EXPECT_TRUE(s->isPlaying());
    Mix(10);
    auto left = Left();
    EXPECT_EQ(left[1200], 0.0f);  // silent while paused
    EXPECT_FLOAT_EQ(left[1500], 1001 / 1048576.0f);

    // Stop keeps the place, so Play goes on from there.
    s->Stop();
    Mix(10);
    EXPECT_EQ(s->timeSamples(), 1010);
    s->Play();
    Mix(1);
    EXPECT_FLOAT_EQ(Left().back(), 1011 / 1048576.0f);

    // Play on a sounding source starts over; setting time first starts there instead.
    s->Play();
    Mix(1);
    EXPECT_FLOAT_EQ(Left().back(), 1 / 1048576.0f);
    s->SetTimeSamples(30000);
    s->Stop();
    s->Play();
    Mix(1);
    EXPECT_FLOAT_EQ(Left().back(), 30001 / 1048576.0f);

    // A new clip rewinds and stops.
    s->SetClip(Ramp(10));
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->timeSamples(), 0);
}

TEST_F(AudioFixture, LoopWrapsAroundAndPitchChangesTheRate) {
    AudioSource* s = Source(Ramp(100));
    s->SetLoop(true);
    s->Play();
    Mix(250);
    auto left = Left();
    EXPECT_FLOAT_EQ(left[99], 100 / 1048576.0f);
    EXPECT_FLOAT_EQ(left[100], 1 / 1048576.0f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->timeSamples(), 50);

    s->SetLoop(false);
    s->SetPitch(2.0f);
    // The source is still playing from the loop, so the seek alone restarts it. At pitch 2 output
    // i reads clip frame 2i: output 49 holds frame 98, whose value is 99.
    s->SetTimeSamples(0);
    capture.ClearCaptured();
    Mix(60);
    left = Left();
    EXPECT_FLOAT_EQ(left[1], 3 / 1048576.0f);
    EXPECT_FLOAT_EQ(left[49], 99 / 1048576.0f);
    EXPECT_FALSE(s->isPlaying());  // 100 frames at twice the rate end after 50
    s->SetPitch(9.0f);
    EXPECT_FLOAT_EQ(s->pitch(), 3.0f);
}

// The note player's rule: the first voice that is not playing, else a random one, cut off and reused.
TEST_F(AudioFixture, SeventeenthNoteTakesOverOneOfSixteenVoices) {
    platform::Random::InitState(7);
    std::vector<AudioSource*> voices;
    for (int i = 0; i < 16; ++i) voices.push_back(Source(nullptr));
    // Note k has level 2^-(k+2): the mix's value tells exactly which notes sound (and stays under
    // the master's limiter).
    auto level = [](int k) { return std::ldexp(1.0f, -(k + 2)); };
    int stolen = -1;
    for (int k = 0; k < 17; ++k) {
        AudioSource* v = nullptr;
        // Nothing is mixed inside the loop over the notes, so this search relies on isPlaying()
        // turning true as soon as Play() is called. Notes 0 to 15 fill voices 0 to 15 in order,
        // and note 16 finds none free.
        for (AudioSource* s : voices)
            if (!s->isPlaying()) {
                v = s;
                break;
            }
        if (!v) {
            stolen = platform::Random::Range(0, 16);
            v = voices[stolen];
            if (v->isPlaying()) v->Stop();
        }
        v->SetClip(Constant(level(k), 1.0));
        v->Play();
    }
    ASSERT_GE(stolen, 0);
    Mix(256);
    // Voice i held note i, so the reused voice's index is also the number of the note that was cut
    // off.
    float expected = 0;
    for (int k = 0; k < 17; ++k)
        if (k != stolen) expected += level(k);
    // Exact equality works because the levels are distinct powers of two from 2^-2 to 2^-18, and
    // their sums fit a float's 24-bit significand.
    EXPECT_EQ(Left()[100], expected);
    int playing = 0;
    for (AudioSource* s : voices) playing += s->isPlaying();
    EXPECT_EQ(playing, 16);
    EXPECT_EQ(voices[stolen]->clip()->interleaved()[0], level(16));
}

TEST_F(AudioFixture, ClipsLiveUntilTheMixerLetsGo) {
    AudioSource* a = Source(Constant(0.5f, 1.0));
    AudioSource* b = Source(Constant(0.25f, 1.0));
    a->Play();
    b->Play();
    Mix(256);
    // Replaced and destroyed while sounding, with the sources holding the only references.
    a->SetClip(Constant(0.125f, 1.0));
    a->Play();
    platform::DestroyImmediate(b->node());
    // Both old clips must be kept until the mixer has run: a's first clip was replaced and b's
    // went with its node. Freeing them sooner would leave the mixer reading dead samples.
    EXPECT_EQ(audio.retiredCount(), 2u);
    Mix(256);
    EXPECT_EQ(audio.retiredCount(), 0u);
    EXPECT_FLOAT_EQ(Left()[300], 0.125f);
}

TEST(AudioClock, CaptureDeviceMixesInStepWithTheEngine) {
    // AudioFixture is not used, since it turns off SetFollowClock and this test needs the device
    // to advance with RunFrames. Sixty engine frames make one second, so 48000 mixed frames.
    platform::Engine engine;
    auto& audio = engine.GetSystem<platform::AudioSystem>();
    engine.RunFrames(60);
    EXPECT_NEAR(static_cast<double>(audio.capture()->framesMixed()), 48000.0, 1.0);
    EXPECT_NEAR(audio.dspTime(), 1.0, 1.0 / 48000);
}

TEST(AudioClock, PlayOnAwakeAndDisableStop) {
    platform::Engine engine;
    auto* node = platform::Node::Create("n");
    // The node is switched off before the component is added, so the flag and the clip are in
    // place when activation starts the sound.
    node->SetActive(false);
    auto* s = node->AddComponent<AudioSource>();
    s->playOnAwake = true;
    s->SetClip(Constant(0.5f, 1.0));
    EXPECT_FALSE(s->isPlaying());
    node->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
    engine.RunFrames(2);
    EXPECT_TRUE(s->isPlaying());
    node->SetActive(false);
    EXPECT_FALSE(s->isPlaying());
}
