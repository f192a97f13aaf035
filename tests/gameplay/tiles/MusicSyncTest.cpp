// The recording and the tiles share one clock: late taps, late resumes and a stalled frame loop
// leave the music where the tiles are, and taps count at their own time.
#include <gtest/gtest.h>

#include "gameplay/PlayHarness.h"
#include "gameplay/TinyMidi.h"
#include "gameplay/sound/TapTiming.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/CaptureAudioDevice.h"
#include "platform/storage/PlayerPrefs.h"

namespace {

double g_now = 1000.0;  // the steady clock the tests drive
double FakeNow() { return g_now; }

constexpr int kRows = 24;

struct SyncHarness : PlayHarness {
    platform::AudioSystem& audio = engine.GetSystem<platform::AudioSystem>();

    SyncHarness() {
        audio.SetSteadySource(&FakeNow);
        const std::vector<uint8_t> midi = tinymidi::EvenNotes(kRows);
        EXPECT_TRUE(ctrl->OnInitMidiFile(midi, 480, false));
        screen.music->OnInit(
            platform::AudioClip::Create("song", 1, 48000, std::vector<float>(48000 * 40, 0.1f)));
    }
    ~SyncHarness() { audio.SetSteadySource(nullptr); }

    // Chart time on the hit line minus the recording's heard position, in seconds.
    double Difference() {
        const double t = audio.songTime();
        return ctrl->ChartTimeAt(t) - screen.music->HeardAt(t);
    }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            g_now += 1.0 / 60.0;
            Frame();
        }
    }
    TileData* Row(int index) const {
        for (TileData* t : ctrl->tileActives)
            if (t->note_index == index) return t;
        return nullptr;
    }
    // Waits until the tile's bottom is `late` units under the hit line, then taps it.
    void TapLate(TileData& tile, float late) {
        for (int i = 0; i < 600 && tile.GetHeight() > HitLine() - late; ++i) Step();
        const platform::Vec2 p = ScreenOf(tile);
        window.Tap(p.x, p.y);
        Step();
        ASSERT_TRUE(tile.isTapped);
    }
};

// One frame of chart time at speed 1.
constexpr double kFrame = 1.0 / 60.0;

}  // namespace

TEST(MusicSync, LateTapOnRowZeroDoesNotOffsetTheMusic) {
    // Late by up to 0.3 s (9.6 units a second): the old seek to the note's time lagged that much.
    for (float late : {0.0f, 1.0f, 3.0f}) {
        SyncHarness h;
        h.StartAndRelease();
        h.TapLate(*h.Row(0), late);
        h.ctrl->isAutoMode = true;  // the rows after it tap themselves
        h.Step(30);
        ASSERT_GE(h.screen.music->HeardAt(h.audio.songTime()), 0) << "the recording plays";
        EXPECT_NEAR(h.Difference(), 0.0, 0.002) << late << " units late";
        h.Step(120);
        EXPECT_NEAR(h.Difference(), 0.0, 0.002) << late << " units late, 2 s on";
    }
}

TEST(MusicSync, EarlyTapOnRowZeroWaitsForTheNote) {
    SyncHarness h;
    h.StartAndRelease();
    TileData* row0 = h.Row(0);
    h.Tap(*row0);  // long before it reaches the hit line
    ASSERT_TRUE(row0->isTapped);
    h.ctrl->isAutoMode = true;
    h.Step(10);
    EXPECT_LT(h.screen.music->HeardAt(h.audio.songTime()), 0) << "silent until the note arrives";
    h.Step(240);
    EXPECT_NEAR(h.Difference(), 0.0, 0.002);
}

TEST(MusicSync, LateResumeAfterAMissDoesNotOffsetTheMusic) {
    SyncHarness h;
    h.StartAndRelease();
    h.TapLate(*h.Row(0), 0.5f);
    // Row 1 scrolls away untapped: a miss, the rewind, then the player waits two seconds.
    ASSERT_TRUE(h.RunUntil([&] {
        h.Step();
        return h.misses == 1;
    }));
    h.Step(30 + 120);
    ASSERT_EQ(h.ctrl->gameState, GameState::Ready);
    const float resumeY = h.CameraY();
    h.Tap(*h.ctrl->GetTileCurrentHit());
    ASSERT_EQ(h.ctrl->gameState, GameState::Playing);
    h.Step(60);
    EXPECT_GT(h.CameraY(), resumeY);
    EXPECT_NEAR(h.Difference(), 0.0, 0.002);
}

TEST(MusicSync, StalledFrameLoopDoesNotMoveTheMusicAgainstTheTiles) {
    // A sound card goes on mixing while the main thread stalls for 0.5 s, longer than the engine's
    // 1/3 s frame-time clamp.
    SyncHarness h;
    platform::CaptureAudioDevice& card = *h.audio.capture();
    card.SetFollowClock(false);
    card.blockSize = 800;
    auto step = [&](double seconds) {
        g_now += seconds;
        card.Mix(std::llround(seconds * 48000));
        h.Frame();
    };
    h.StartAndRelease();
    for (int i = 0; i < 600 && !h.Row(0)->isTapped; ++i) {
        if (h.Row(0)->GetHeight() < h.HitLine()) {
            const platform::Vec2 p = h.ScreenOf(*h.Row(0));
            h.window.Tap(p.x, p.y);
        }
        step(kFrame);
    }
    h.ctrl->isAutoMode = true;  // the stall must not cost a miss
    for (int i = 0; i < 60; ++i) step(kFrame);
    ASSERT_NEAR(h.Difference(), 0.0, 0.002);
    const float before = h.CameraY();
    auto& clock = static_cast<platform::FixedStepClock&>(h.engine.clock());
    clock.SetStep(0.5);
    step(0.5);
    clock.SetStep(kFrame);
    EXPECT_NEAR(h.CameraY() - before, h.ctrl->GetGameSpeed() * 0.5, 0.05)
        << "the camera keeps the whole stall, not the clamped frame time";
    for (int i = 0; i < 30; ++i) step(kFrame);
    EXPECT_NEAR(h.Difference(), 0.0, 0.002);
}

TEST(MusicSync, TapStampedBetweenFramesIsJudgedAtItsStamp) {
    // The hit line leaves the tile's first length during the frame; a tap stamped before that moment
    // is perfect, one stamped after it is not, though both are handled on the same frame.
    struct Case {
        double atFraction;  // of the way from the frame before to the crossing, or past it
        bool perfect;
    };
    for (const Case c : {Case{0.5, true}, Case{1.4, false}}) {
        SyncHarness h;
        h.StartAndRelease();
        TileData* row0 = h.Row(0);
        const float v = h.ctrl->GetGameSpeed();
        const float top = row0->GetHeight() + 4.8f;  // the end of the perfect window
        auto& clock = static_cast<platform::FixedStepClock&>(h.engine.clock());
        for (;;) {
            while (h.HitLine() + v * kFrame < top) h.Step();
            // The crossing well inside the next frame, not at its edge: else shift by half a frame.
            const float left = (top - h.HitLine()) / (v * static_cast<float>(kFrame));
            if (left > 0.25f && left < 0.75f) break;
            clock.SetStep(kFrame / 2);
            g_now += kFrame / 2;
            h.Frame();
            clock.SetStep(kFrame);
        }
        const double crossing = (top - h.HitLine()) / v;  // seconds after the last frame
        const double at = crossing * c.atFraction;
        h.window.eventStamp = g_now + at;  // g_now: the last frame's steady time
        const platform::Vec2 p = h.ScreenOf(*row0);
        h.window.Tap(p.x, p.y);
        h.window.eventStamp = 0;
        h.Step();
        ASSERT_TRUE(row0->isTapped);
        EXPECT_EQ(h.run.record.perfectStreak, c.perfect ? 1 : 0) << "tap " << at << " s after the frame";
    }
}

TEST(MusicSync, CalibratedOffsetsMoveThePictureAndTheClockNotTheJudging) {
    // A display 30 ms late: the tiles are drawn 30 ms ahead, the music stays on the song clock and
    // the tile at the line is still judged at the clock's time.
    platform::PlayerPrefs::SetFloat(TapTiming::kVisualOffsetKey, 30.0f);
    platform::PlayerPrefs::SetFloat(TapTiming::kAudioOffsetKey, 12.0f);
    SyncHarness h;
    h.StartAndRelease();
    platform::PlayerPrefs::DeleteKey(TapTiming::kVisualOffsetKey);
    platform::PlayerPrefs::DeleteKey(TapTiming::kAudioOffsetKey);
    EXPECT_NEAR(h.audio.userOffset(), -0.012, 1e-6);
    h.TapLate(*h.Row(0), 0.0f);
    h.ctrl->isAutoMode = true;
    h.Step(60);
    EXPECT_NEAR(h.CameraY() - h.ctrl->CameraHeightAt(h.audio.songTime()), h.ctrl->GetGameSpeed() * 0.030,
                0.01);
    EXPECT_NEAR(h.Difference(), 0.0, 0.002) << "the music follows the song clock, not the picture";
    EXPECT_EQ(h.misses, 0);
    h.Step(1);  // a later start reads the settings again
    h.StartAndRelease();
    EXPECT_EQ(h.ctrl->visualLead, 0.0);
    EXPECT_EQ(h.audio.userOffset(), 0.0);
}
