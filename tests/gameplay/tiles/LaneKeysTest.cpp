// Playing from the keyboard and the demo player: touches at the hit line of a lane, judged like a
// finger's.
#include <gtest/gtest.h>

#include <string>

#include "gameplay/PlayHarness.h"
#include "gameplay/hud/GUIScore.h"
#include "gameplay/tiles/DemoPlayer.h"
#include "gameplay/tiles/KeyboardLanes.h"
#include "gameplay/tiles/LaneTouch.h"
#include "platform/storage/PlayerPrefs.h"

using platform::Key;

namespace {

// Keys are looked up through the tile's lane because lanes are drawn at random for each run; a
// test that named a fixed key would hit the right lane only by luck.
struct LaneKeys : testing::Test {
    PlayHarness h;

    Key KeyOf(const TileData& t) const { return h.screen.keys->laneKeys[static_cast<size_t>(t.lane)]; }
    // Runs until the tile's bottom is at least one unit under the hit line, so that the line
    // crosses the tile's body and a touch made there lands on it.
    void ReachHitLine(const TileData& t) {
        ASSERT_TRUE(h.RunUntil([&] { return t.GetHeight() <= h.HitLine() - 1.0f; }));
    }
    // The press and the release get a frame each, because play begins on the release. An ASSERT in
    // a helper like this ends the helper, not the test that called it.
    void StartWithSpace() {
        h.ctrl->OnGamePlayStart();
        h.window.KeyDown(Key::Space);
        h.Frame();
        EXPECT_EQ(h.ctrl->gameState, GameState::Init) << "pressing is not enough";
        h.window.KeyUp(Key::Space);
        h.Frame();
        ASSERT_EQ(h.ctrl->gameState, GameState::Playing);
    }
};

}  // namespace

// Four distinct letters are required, and case is ignored before they are compared: dDjk fails for
// the same reason as DDJK. A stored setting that does not parse falls back to D, F, J, K instead
// of failing.
TEST(LaneKeysSetting, FourDifferentLettersInEitherCase) {
    struct Case {
        const char* text;
        bool ok;
    };
    for (const Case c : {Case{"DFJK", true}, Case{"asdf", true}, Case{"DFJ", false}, Case{"DFJKL", false},
                         Case{"DDJK", false}, Case{"dDjk", false}, Case{"D1JK", false}, Case{"", false}}) {
        EXPECT_EQ(KeyboardLanes::ParseKeys(c.text).ok(), c.ok) << c.text;
    }
    EXPECT_EQ(*KeyboardLanes::ParseKeys("asdf"), (KeyboardLanes::Keys{Key::A, Key::S, Key::D, Key::F}));

    platform::PlayerPrefs::SetString(KeyboardLanes::LANE_KEYS, "hjkl");
    EXPECT_EQ(KeyboardLanes::StoredKeys(), (KeyboardLanes::Keys{Key::H, Key::J, Key::K, Key::L}));
    platform::PlayerPrefs::SetString(KeyboardLanes::LANE_KEYS, "hjk");  // broken: the default
    EXPECT_EQ(KeyboardLanes::StoredKeys(), (KeyboardLanes::Keys{Key::D, Key::F, Key::J, Key::K}));
    // The setting is stored outside this test, so it is removed again for those that expect the
    // default keys.
    platform::PlayerPrefs::DeleteKey(KeyboardLanes::LANE_KEYS);
}

TEST_F(LaneKeys, SpaceStartsAndALaneKeyTapsTheTileAtTheHitLinePerfectly) {
    h.SetEvenChart(6);
    StartWithSpace();
    TileData* first = h.ctrl->tileActives.front();
    // Pressed before the tile reaches the line: the touch lands below it and costs nothing.
    h.window.PressKey(KeyOf(*first));
    h.Frame();
    EXPECT_FALSE(first->isTapped);
    ReachHitLine(*first);
    h.window.PressKey(KeyOf(*first));
    h.Frame();
    EXPECT_TRUE(first->isTapped);
    EXPECT_EQ(h.screen.hud.score->PerfectStreak(), 1);
    EXPECT_EQ(h.misses, 0);
}

TEST_F(LaneKeys, AnotherLanesKeyIsAWrongTap) {
    h.SetEvenChart(6);
    StartWithSpace();
    TileData* first = h.ctrl->tileActives.front();
    ReachHitLine(*first);
    // The remainder wraps lane 3 round to lane 0, so the neighbour is a real lane whichever one
    // the tile got.
    h.window.PressKey(h.screen.keys->laneKeys[static_cast<size_t>((first->lane + 1) % 4)]);
    h.Frame();
    EXPECT_FALSE(first->isTapped);
    EXPECT_EQ(h.misses, 1);
    EXPECT_EQ(h.ctrl->gameState, GameState::Pause);
}

// Notes of 1440 ticks are three tile lengths, about 3 s at the speed of the first pass. The second
// is let go after half a second, then two more seconds run. The third tile, due 4 s after the
// second, has not reached the line by then, so a miss could only come from the released tile.
TEST_F(LaneKeys, AHeldKeyHoldsALongTileToItsEnd) {
    h.SetChart({{0.0f, 1440}, {4.0f, 1440}, {8.0f}});
    StartWithSpace();
    TileData* held = h.ctrl->tileActives[0];
    TileData* letGo = h.ctrl->tileActives[1];
    ASSERT_NE(dynamic_cast<TileLong*>(held), nullptr);
    ReachHitLine(*held);
    h.window.KeyDown(KeyOf(*held));
    ASSERT_TRUE(h.RunUntil([&] { return held->isFinish; }, 60 * 5));
    h.window.KeyUp(KeyOf(*held));
    h.Frame();
    EXPECT_EQ(h.finished, 1);

    // Let go halfway: tapped, never finished, no miss.
    ReachHitLine(*letGo);
    h.window.KeyDown(KeyOf(*letGo));
    h.Frame(30);
    h.window.KeyUp(KeyOf(*letGo));
    h.Frame(120);
    EXPECT_TRUE(letGo->isTapped);
    EXPECT_FALSE(letGo->isFinish);
    EXPECT_EQ(h.finished, 1);
    EXPECT_EQ(h.misses, 0);
}

TEST_F(LaneKeys, EscapeGoesBack) {
    int back = 0;
    h.screen.keys->onBack = [&] { ++back; };
    h.window.PressKey(Key::Escape);
    h.Frame();
    EXPECT_EQ(back, 1);
    // The fixture outlives the test body, so the callback that refers to the local counter is
    // cleared before the counter goes away.
    h.screen.keys->onBack = nullptr;
}

TEST(DemoPlayer, TouchesEveryTilePerfectlyAndHoldsLongTilesToTheirEnd) {
    PlayHarness h;
    auto* demo = h.screen.touch->node()->AddComponent<DemoPlayer>();
    demo->ctrl = h.ctrl;
    demo->touch = h.screen.touch;
    // Singles, a long tile, a dual row, a thin tile and a chord with a long note to end the pass.
    h.SetChart({{0.0f}, {1.0f, 1440}, {4.0f}, {4.0f}, {5.0f, 60}, {5.5f}, {6.5f, 960}, {6.5f, 240}});
    h.StartAndRelease();
    h.RunSeconds(30);
    EXPECT_EQ(h.misses, 0);
    EXPECT_GE(h.ctrl->currentLoop, 2);
    const int tiles = h.tapped - 1;  // the start tile
    // At least eight tiles for each finished pass: the run stops at a fixed time, usually partway
    // through another.
    EXPECT_GE(tiles, 8 * h.ctrl->currentLoop);
    // A streak as long as the number of tiles leaves no room for a single touch that was not
    // perfect.
    EXPECT_EQ(h.screen.hud.score->bestPerfectStreak, tiles) << "every touch perfect";
    // Both long tiles of a pass are held to their top.
    const int loop = h.ctrl->currentLoop + 1;
    // The pass under way may already be past a long tile, so the test first waits for the next
    // pass to begin and then counts over exactly one whole pass.
    ASSERT_TRUE(h.RunUntil([&] { return h.ctrl->currentLoop == loop; }));
    int longFinished = 0;
    TileData::OnTileFinished.Add(&longFinished, [&](TileData& t) {
        if (dynamic_cast<TileLong*>(&t)) ++longFinished;
    });
    ASSERT_TRUE(h.RunUntil([&] { return h.ctrl->currentLoop == loop + 1; }));
    TileData::OnTileFinished.Remove(&longFinished);
    // The notes of 1440 and 960 ticks are long tiles; the 240-tick one struck with the second of
    // them is not.
    EXPECT_EQ(longFinished, 2);
    EXPECT_EQ(h.misses, 0);
}
