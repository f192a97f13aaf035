// The session steps of the play loop, which go to the run the play screen was built with.
#include <gtest/gtest.h>

#include "gameplay/PlayHarness.h"
#include "gameplay/tiles/TileFreeRevive.h"
#include "platform/storage/PlayerPrefs.h"
#include "session/PlaySession.h"
#include "support/TempDir.h"

namespace {

struct FakeSession : PlaySession {
    SessionGameData record;
    int starts = 0;
    // Starting at -1 makes a missed OnSongStart visible: only that call sets the clock to 0, so
    // without it every sum would come out one second short.
    float playTime = -1;
    bool freeRevive = false;
    SessionGameData& Record() override { return record; }
    void OnSongStart() override {
        ++starts;
        playTime = 0;
    }
    void AddPlayTime(float seconds) override { playTime += seconds; }
    bool CanUseFreeRevive() override { return freeRevive; }
};

struct FakeRevive : TileFreeRevive {
    TileData* given = nullptr;
    void UpdateTile(TileData& tile) override { given = &tile; }
};

}  // namespace

TEST(PlaySession, StartTileStartsTheRunAndPlayTimeRunsOnRawFrameTime) {
    FakeSession session;
    PlayHarness h(1, &session);
    h.SetEvenChart(20);
    h.StartAndRelease();
    EXPECT_EQ(session.starts, 1);
    h.ctrl->NewLoop();  // faster camera, same clock
    h.Frame(60);
    // 61 frames of 1/60 s have been counted: the 60 run here and one from before them, during the
    // start.
    EXPECT_NEAR(session.playTime, 61.0f / 60.0f, 1e-3);
}

TEST(PlaySession, MissHandsTheTileToTheFreeReviveOnlyWhenItMayBeUsed) {
    // Each pass builds its own session, harness and revive, so `given` starts null and a tile from
    // the first pass can't satisfy the second.
    for (bool canUse : {false, true}) {
        FakeSession session;
        session.freeRevive = canUse;
        PlayHarness h(1, &session);
        auto* revive = platform::Node::Create("FreeRevive")->AddComponent<FakeRevive>();
        h.ctrl->tileFreeRevive = revive;
        h.SetEvenChart(3);
        h.StartAndRelease();
        TileData* first = h.ctrl->tileActives.front();
        // Nobody taps after the start, so the tile scrolls on until it counts as a miss.
        ASSERT_TRUE(h.RunUntil([&] { return h.misses > 0; }));
        EXPECT_EQ(revive->given, canUse ? first : nullptr);
    }
}

TEST(PlaySession, ALocalRunCountsItsPlayTimeButNothingOnTheDevice) {
    TempDataDir data;
    PlayHarness h;
    h.SetEvenChart(3);
    h.StartAndRelease();
    EXPECT_EQ(h.ctrl->gameState, GameState::Playing);
    h.Frame(30);
    // With no session passed in, the time lands in the harness's own run record: 30 frames plus
    // the one from the start.
    EXPECT_NEAR(h.run.record.playTime, 31.0f / 60.0f, 1e-3);
    EXPECT_FALSE(platform::PlayerPrefs::HasKey("song_start_count"));
}
