// Whole runs of the play screen from MIDI bytes: auto play through loops, and a wrong-lane touch.
#include <gtest/gtest.h>

#include "gameplay/PlayHarness.h"
#include "gameplay/TinyMidi.h"
#include "gameplay/tiles/TileWrong.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/SpriteRenderer.h"

namespace {

// More than the 10 notes a track needs to be taken into the chart.
constexpr int kRows = 12;

// Loads notes at 480 ticks a tile, with samples choosing grouped rows or one row per note. The row
// count is the same in both modes, since no two notes share a row and none gets a silent partner.
void LoadTinySong(PlayHarness& h, bool samples) {
    const std::vector<uint8_t> midi = tinymidi::EvenNotes(kRows);
    ASSERT_TRUE(h.ctrl->OnInitMidiFile(midi, 480, samples));
    ASSERT_EQ(h.ctrl->list_group_notes.size(), static_cast<size_t>(kRows));
}

}  // namespace

TEST(PlayEndToEnd, AutoModePlaysTwoLoopsOfASmallChart) {
    PlayHarness h;
    h.ctrl->isAutoMode = true;
    LoadTinySong(h, true);
    h.StartAndRelease();
    EXPECT_FLOAT_EQ(h.ctrl->cameraSpeed, 9.6f);  // 120 bpm, one quarter per tile
    ASSERT_TRUE(h.RunUntil([&] { return h.ctrl->currentLoop == 1; }));
    EXPECT_EQ(h.tapped, 1 + kRows);  // the start tile too
    EXPECT_FLOAT_EQ(h.ctrl->speedAddToLoop, 1.2f);
    ASSERT_TRUE(h.RunUntil([&] { return h.ctrl->currentLoop == 2; }));
    // Two passes of 12 and a single start tile: a new loop goes straight on with row 0, without
    // asking for another start.
    EXPECT_EQ(h.tapped, 1 + 2 * kRows);
    EXPECT_EQ(h.finished, 2 * kRows);
    // Row spawning adds up over the passes, and at the moment the loop counter turns to 2 no row
    // of the third pass has been placed yet.
    EXPECT_EQ(h.ctrl->RowsSpawned(), 2 * kRows);
    EXPECT_FLOAT_EQ(h.ctrl->speedAddToLoop, 1.4f);
    EXPECT_EQ(h.misses, 0);
    EXPECT_EQ(h.ctrl->gameState, GameState::Playing);
    EXPECT_LE(h.screen.pool->tilesCreated(), 2 * 7 + 2 + 15) << "tiles come back to the pool";
}

// The lambda builds a fresh harness with the same seed for each run, so nothing but the seed can
// make the lane lists agree.
TEST(PlayEndToEnd, SameSeedReplaysTheSameLanes) {
    auto run = [] {
        PlayHarness h(99);
        h.ctrl->isAutoMode = true;
        LoadTinySong(h, true);
        h.StartAndRelease();
        std::vector<int32_t> lanes;
        // Added after the start tile has been released, so the list holds the 24 chart tiles and
        // not the start tile's tap.
        TileData::OnTileTapped.Add(&lanes, [&](TileData& t) { lanes.push_back(t.lane); });
        h.RunUntil([&] { return h.ctrl->currentLoop == 2; });
        TileData::OnTileTapped.Remove(&lanes);
        return lanes;
    };
    const auto a = run();
    EXPECT_EQ(a.size(), static_cast<size_t>(2 * kRows));
    EXPECT_EQ(a, run());
}

TEST(PlayEndToEnd, WrongLaneTouchPausesRewindsAndWaitsForTheTile) {
    PlayHarness h;
    LoadTinySong(h, false);
    // With samples off, the sound comes from a recording, so the test supplies a clip: 30 s of
    // mono at 48 kHz, longer than the part played here.
    h.screen.music->OnInit(
        platform::AudioClip::Create("song", 1, 48000, std::vector<float>(48000 * 30, 0.1f)));
    h.StartAndRelease();
    TileData* row0 = h.ctrl->tileActives[0];
    ASSERT_TRUE(h.RunUntil([&] { return row0->GetHeight() < h.HitLine(); }));
    h.Tap(*row0);
    ASSERT_TRUE(row0->isTapped);
    platform::AudioSource* music = h.screen.music->source;
    EXPECT_TRUE(music->isPlaying()) << "row 0 starts the recording";

    TileData* cur = h.ctrl->tileActives[1];
    ASSERT_TRUE(h.RunUntil([&] { return cur->GetHeight() < h.HitLine() + 1.0f; }));
    const int32_t wrongLane = (cur->lane + 1) % 4;
    // One unit above the tile's bottom is beside its body, in a neighbouring lane. That counts as
    // a wrong tap, whereas a touch below the tile would be ignored.
    h.TouchWorld(h.align()->lanes[static_cast<size_t>(wrongLane)], cur->GetHeight() + 1.0f);
    EXPECT_EQ(h.misses, 1);
    EXPECT_EQ(h.ctrl->gameState, GameState::Pause);
    EXPECT_FALSE(music->isPlaying());
    TileWrong* wrong = h.screen.pool->GetTileWrong();
    EXPECT_EQ(wrong->lane, wrongLane);
    EXPECT_FLOAT_EQ(wrong->GetHeight(), cur->GetHeight());
    EXPECT_FLOAT_EQ(wrong->sprite->alpha(), 0.5f);

    h.Frame(30);  // the rewind: 0.5 s
    EXPECT_EQ(h.ctrl->gameState, GameState::Ready);
    // 2.4 is half of a 4.8-unit tile, so the rewind puts the line across the middle of the tile
    // and leaves room to tap it.
    EXPECT_NEAR(h.HitLine(), cur->GetHeight() + 2.4f, 1e-3) << "the missed tile stands on the hit line";
    const float cameraY = h.CameraY();
    h.Frame(30);
    EXPECT_FLOAT_EQ(h.CameraY(), cameraY) << "nothing moves while Ready";

    h.Tap(*cur);
    EXPECT_EQ(h.ctrl->gameState, GameState::Playing);
    EXPECT_TRUE(music->isPlaying());
    // The recording must be moved back to match the rewound camera. Carrying on from where it
    // stopped would leave the sound out of step with the tiles.
    EXPECT_NEAR(music->time(), cur->noteData->mainNote->timeAppear, 0.02f) << "resumed at the tile's note";
    h.Frame(10);
    EXPECT_GT(h.CameraY(), cameraY);
}
