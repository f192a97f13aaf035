// The steps of the loop that need a running session, and their absence when there is none.
#include <gtest/gtest.h>

#include "gameplay/PlayHarness.h"
#include "gameplay/tiles/PlaySession.h"
#include "gameplay/tiles/TileFreeRevive.h"
#include "platform/storage/PlayerPrefs.h"
#include "support/TempDir.h"

namespace {

struct FakeSession : PlaySession {
    int starts = 0;
    float playTime = -1;
    bool freeRevive = false;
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

struct SessionScope {
    explicit SessionScope(PlaySession* s) { PlaySession::current = s; }
    ~SessionScope() { PlaySession::current = nullptr; }
};

}  // namespace

TEST(PlaySession, StartCountsTheRunAndPlayTimeRunsOnRawFrameTime) {
    TempDataDir data;
    platform::PlayerPrefs::SetInt("song_start_count", 4);
    FakeSession session;
    SessionScope scope(&session);
    PlayHarness h;
    h.SetEvenChart(20);
    h.StartAndRelease();
    EXPECT_EQ(session.starts, 1);
    EXPECT_EQ(platform::PlayerPrefs::GetInt("song_start_count"), 5);
    platform::PlayerPrefs::Reload();
    EXPECT_EQ(platform::PlayerPrefs::GetInt("song_start_count"), 5) << "saved";
    h.ctrl->NewLoop();  // faster camera, same clock
    h.Frame(60);
    EXPECT_NEAR(session.playTime, 61.0f / 60.0f, 1e-3);
}

TEST(PlaySession, MissHandsTheTileToTheFreeReviveOnlyWhenItMayBeUsed) {
    for (bool canUse : {false, true}) {
        FakeSession session;
        session.freeRevive = canUse;
        SessionScope scope(&session);
        PlayHarness h;
        auto* revive = platform::Node::Create("FreeRevive")->AddComponent<FakeRevive>();
        h.ctrl->tileFreeRevive = revive;
        h.SetEvenChart(3);
        h.StartAndRelease();
        TileData* first = h.ctrl->tileActives.front();
        ASSERT_TRUE(h.RunUntil([&] { return h.misses > 0; }));
        EXPECT_EQ(revive->given, canUse ? first : nullptr);
    }
}

TEST(PlaySession, WithoutASessionTheRunStillStartsAndNothingIsCounted) {
    TempDataDir data;
    PlayHarness h;
    h.SetEvenChart(3);
    h.StartAndRelease();
    EXPECT_EQ(h.ctrl->gameState, GameState::Playing);
    EXPECT_FALSE(platform::PlayerPrefs::HasKey("song_start_count"));
}
