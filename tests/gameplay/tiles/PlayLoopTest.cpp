// The play loop: start, spawning, lanes, judging, misses and their rewind, loops and auto mode.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <set>
#include <string>

#include "gameplay/PlayHarness.h"
#include "gameplay/tiles/TileWrong.h"
#include "platform/audio/AudioClip.h"
#include "platform/render/SpriteRenderer.h"

TEST(PlayLoop, StartTileStraddlesTheHitLineAndFirstTileTakesTheOtherParity) {
    // Lanes are random, so many seeds are tried in order to meet the different start lanes and the
    // rows that follow them.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        PlayHarness h(seed);
        h.SetEvenChart(4);
        h.ctrl->OnGamePlayStart();
        TileStart* start = h.startTile();
        ASSERT_NE(start, nullptr);
        EXPECT_TRUE(start->lane == 1 || start->lane == 3) << "seed " << seed;
        // The start tile is 4.8 units high and centred on the hit line, hence 2.4 units on either
        // side of it.
        EXPECT_FLOAT_EQ(start->GetHeight(), h.HitLine() - 2.4f);
        EXPECT_FLOAT_EQ(start->GetTopTile(), h.HitLine() + 2.4f);
        EXPECT_EQ(h.ctrl->gameState, GameState::Init);
        h.Frame(5);
        EXPECT_TRUE(h.ctrl->tileActives.empty()) << "nothing spawns before the start tile is released";

        const platform::Vec2 p = h.ScreenOf(*start);
        h.window.Press(p.x, p.y);
        h.Frame();
        EXPECT_EQ(h.ctrl->gameState, GameState::Init) << "pressing is not enough";
        h.window.Release(p.x, p.y);
        h.Frame();
        EXPECT_EQ(h.ctrl->gameState, GameState::Playing);
        EXPECT_FALSE(start->node()->activeSelf());
        EXPECT_EQ(h.startUps, 1);
        h.Frame();
        ASSERT_FALSE(h.ctrl->tileActives.empty());
        const int32_t first = h.ctrl->tileActives.front()->lane;
        EXPECT_TRUE(first == 0 || first == 2) << "seed " << seed;
        // Single tiles alternate parity and never repeat a lane.
        const auto lanes = h.Lanes();
        // Different parity implies a different lane, so one check covers both halves of the rule.
        for (size_t i = 1; i < lanes.size(); ++i) EXPECT_NE(lanes[i] % 2, lanes[i - 1] % 2);
    }
}

// At most 15 tiles are active, and each call fills half of the free places, rounded up: 15 free
// gives 8, then 7 gives 4, 3 gives 2 and 1 gives 1. With none free the fifth call adds nothing.
// currentNoteData ends as the index of the next row to place.
TEST(PlayLoop, SpawnsAboutHalfTheFreePlacesPerFrame) {
    PlayHarness h;
    h.SetEvenChart(40);
    h.StartAndRelease();
    // The release frame already placed the first batch.
    std::vector<size_t> counts{h.ctrl->tileActives.size()};
    for (int i = 0; i < 4; ++i) {
        // Called directly, without running frames, so the camera stands still and no tile leaves
        // to free a place.
        h.ctrl->AddTileSyncMusic();
        counts.push_back(h.ctrl->tileActives.size());
    }
    EXPECT_EQ(counts, (std::vector<size_t>{8, 12, 14, 15, 15}));
    EXPECT_EQ(h.ctrl->currentNoteData, 15);
}

TEST(PlayLoop, TilesArePlacedByTimeAndSizedByLength) {
    PlayHarness h;
    h.SetChart({{0.0f, 480}, {1.0f, 960}, {2.5f, 540}, {4.0f, 541}});
    h.StartAndRelease();
    auto& t = h.ctrl->tileActives;
    ASSERT_EQ(t.size(), 4u);
    EXPECT_FLOAT_EQ(h.ctrl->cameraSpeed, 4.8f);
    // Height is 9.6 plus 4.8 for each second of note time: the note at 2.5 s stands at 9.6 + 12 =
    // 21.6. The lengths below are 4.8 x ticks / 480, so 540 ticks gives 5.4.
    const float ys[] = {9.6f, 14.4f, 21.6f, 28.8f};
    const float heights[] = {4.8f, 9.6f, 5.4f, 5.41f};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(t[i]->GetHeight(), ys[i]);
        EXPECT_NEAR(t[i]->GetSize().y, heights[i], 1e-5);
        EXPECT_FLOAT_EQ(t[i]->GetSize().x, h.align()->linePadding);
        EXPECT_FLOAT_EQ(t[i]->node()->position().x, h.align()->lanes[static_cast<size_t>(t[i]->lane)]);
        EXPECT_EQ(t[i]->note_index, static_cast<int32_t>(i));
        // The tile points into the chart's row list, so that list must not be rebuilt or moved
        // while tiles are on the track.
        EXPECT_EQ(t[i]->noteData, &h.ctrl->list_group_notes[i]);
    }
    // Up to 1.125 tile lengths is a short tile.
    EXPECT_EQ(dynamic_cast<TileLong*>(t[0]), nullptr);
    // The long tiles are those of 960 and 541 ticks. The limit is 480 x 1.125 = 540, and 540
    // itself still counts as short.
    EXPECT_NE(dynamic_cast<TileLong*>(t[1]), nullptr);
    EXPECT_EQ(dynamic_cast<TileLong*>(t[2]), nullptr);
    EXPECT_NE(dynamic_cast<TileLong*>(t[3]), nullptr);
}

TEST(PlayLoop, DualRowsPairWithTheLastTileTwoLanesOver) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        PlayHarness h(seed);
        // 0: single; 1 and 1.05 (within 0.1 units? no: 0.24 units apart) stay single; 2, 2, 2 triple.
        h.SetChart({{0.0f}, {1.0f}, {1.05f}, {2.0f}, {2.0f}, {2.0f}, {3.0f}, {3.01f}});
        h.StartAndRelease();
        auto& t = h.ctrl->tileActives;
        ASSERT_EQ(t.size(), 8u);
        EXPECT_EQ(t[2]->tileDual, nullptr) << "0.24 units apart is not a dual row";
        // Left out of a dual row, the tile follows the single-tile rule and takes the other
        // parity.
        EXPECT_NE(t[2]->lane % 2, t[1]->lane % 2);
        // Three at one height: the second pairs with the first, the third with the second and goes
        // back to the first's lane.
        EXPECT_EQ(t[4]->tileDual, t[5]);
        // The middle tile can hold one partner link, and it was overwritten by the third. The
        // first tile still points at the middle one, so in a triple the links are not mutual as
        // they are in a pair.
        EXPECT_EQ(t[3]->tileDual, t[4]);
        EXPECT_EQ(t[4]->lane, (t[3]->lane + 2) % 4);
        EXPECT_EQ(t[5]->lane, t[3]->lane);
        // 0.048 units apart pairs.
        EXPECT_EQ(t[7]->tileDual, t[6]);
        EXPECT_EQ(t[6]->tileDual, t[7]);
        EXPECT_EQ(t[7]->lane, t[6]->lane < 2 ? t[6]->lane + 2 : t[6]->lane - 2);
    }
}

// Lane 3 plus two wraps to lane 1. The lane is drawn at random, so seeds are tried until one puts
// the first tile of the pair there; the FAIL at the end keeps the test from passing without having
// checked anything.
TEST(PlayLoop, DualPartnerOfLaneThreeIsLaneOne) {
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        PlayHarness h(seed);
        h.SetChart({{0.0f}, {1.0f}, {1.0f}});
        h.StartAndRelease();
        auto& t = h.ctrl->tileActives;
        if (t[1]->lane != 3) continue;
        EXPECT_EQ(t[2]->lane, 1);
        return;
    }
    FAIL() << "no seed put the dual row's first tile in lane 3";
}

TEST(PlayLoop, MissWhenBottomFallsOneTileLengthBelowTheScreen) {
    PlayHarness h;
    h.SetEvenChart(3);
    h.StartAndRelease();
    TileData* first = h.ctrl->tileActives.front();
    float bottomAtMiss = 0;
    // The screen's bottom edge is recorded inside the event, because the camera has already begun
    // to rewind by the time the frame returns.
    GamePlayCtrl::OnGameMissTile.Add(&bottomAtMiss, [&] { bottomAtMiss = h.Bottom(); });
    ASSERT_TRUE(h.RunUntil([&] { return h.misses > 0; }));
    GamePlayCtrl::OnGameMissTile.Remove(&bottomAtMiss);
    EXPECT_EQ(h.misses, 1);
    EXPECT_EQ(h.ctrl->gameState, GameState::Pause);
    EXPECT_FALSE(first->isTapped);
    // At 4.8 units a second a frame climbs 0.08 units. The two checks that follow hold the tile's
    // top between the edge and one such step beneath it, so the miss comes neither early nor a
    // frame late.
    const float step = 4.8f / 60.0f;  // the camera's climb per frame
    const float y = first->GetHeight();
    EXPECT_LT(y + 4.8f, bottomAtMiss);
    EXPECT_GE(y + 4.8f, bottomAtMiss - step - 1e-4f) << "judged on the first frame past the threshold";
    EXPECT_LT(y, bottomAtMiss - 4.0f) << "its bottom had left the screen long before";
}

TEST(PlayLoop, MissRewindsTheCameraInHalfASecondThenWaitsReady) {
    PlayHarness h;
    h.SetEvenChart(3);
    h.StartAndRelease();
    TileData* first = h.ctrl->tileActives.front();
    ASSERT_TRUE(h.RunUntil([&] { return h.misses > 0; }));
    // The camera and the hit line move together, so their distance is constant and can be used to
    // turn a wanted hit line into a camera height.
    const float offset = h.CameraY() - h.HitLine();
    const float target = first->GetHeight() + 2.4f + offset;
    // The miss frame took the rewind's first step: 30 steps of 1/60 s in all.
    h.Frame(28);
    EXPECT_EQ(h.ctrl->gameState, GameState::Pause);
    EXPECT_NE(h.CameraY(), target);
    h.Frame(1);
    EXPECT_EQ(h.ctrl->gameState, GameState::Ready);
    EXPECT_FLOAT_EQ(h.CameraY(), target);
    EXPECT_NEAR(h.HitLine(), first->GetHeight() + 2.4f, 1e-4);

    // Ready: the background and other tiles are ignored; the missed tile resumes play.
    h.TouchWorld(h.align()->lanes[static_cast<size_t>((first->lane + 1) % 4)], h.HitLine());
    EXPECT_EQ(h.ctrl->gameState, GameState::Ready);
    EXPECT_EQ(h.misses, 1);
    TileData* second = h.ctrl->tileActives[1];
    h.Tap(*second);
    EXPECT_FALSE(second->isTapped);
    EXPECT_EQ(h.ctrl->gameState, GameState::Ready);
    h.Tap(*first);
    EXPECT_TRUE(first->isTapped);
    EXPECT_EQ(h.ctrl->gameState, GameState::Playing);
}

namespace {

// Describes a touch by its relation to the current and next tiles instead of by fixed numbers,
// because lanes differ from seed to seed. wrong says whether the touch must cost a miss.
struct TouchCase {
    const char* what;
    // Touch point relative to the current tile (c) and the next one (n): lane and height.
    enum Lane { SameAsCurrent, SameAsNext, OtherLane } lane;
    enum Height { BelowCurrent, InsideCurrent, AboveCurrentBelowNext, InsideNext } height;
    bool wrong;
};

}  // namespace

class BackgroundTouch : public testing::TestWithParam<TouchCase> {};

// Places one touch for each case and seed. The first tile whose top lies above the touch judges
// it, so a touch in the gap is measured against the next tile even though the current one is still
// untapped.
TEST_P(BackgroundTouch, IsJudgedAgainstTheFirstTileReachingAboveIt) {
    const TouchCase& c = GetParam();
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        PlayHarness h(seed);
        // Rows 2 s apart: a gap of one tile length between the two tiles.
        h.SetChart({{0.0f}, {2.0f}, {4.0f}});
        h.StartAndRelease();
        TileData* cur = h.ctrl->tileActives[0];
        TileData* next = h.ctrl->tileActives[1];
        // The cases need two different lanes, or SameAsCurrent and SameAsNext would mean the same
        // touch.
        ASSERT_NE(cur->lane, next->lane);
        int32_t lane = cur->lane;
        if (c.lane == TouchCase::SameAsNext) lane = next->lane;
        // Two lanes are free, and the loop keeps the last one it finds: with the tiles in lanes 0
        // and 1 it ends on 3.
        if (c.lane == TouchCase::OtherLane)
            for (int32_t l = 0; l < 4; ++l)
                if (l != cur->lane && l != next->lane) lane = l;
        float y = 0;
        switch (c.height) {
            case TouchCase::BelowCurrent:
                y = cur->GetHeight() - 0.5f;
                break;
            case TouchCase::InsideCurrent:
                y = cur->GetHeight() + 2.0f;
                break;
            case TouchCase::AboveCurrentBelowNext:
                y = cur->GetTopTile() + 2.0f;
                break;
            case TouchCase::InsideNext:
                y = next->GetHeight() + 1.0f;
                break;
        }
        // Goes straight to the handler for background touches with a lane and a world position,
        // leaving out the search for what lies under the finger. A separate test sends such a
        // touch through the screen.
        h.ctrl->OnCameraHit(lane, {h.align()->lanes[static_cast<size_t>(lane)], y, 0});
        EXPECT_EQ(h.misses, c.wrong ? 1 : 0) << c.what << ", seed " << seed;
        EXPECT_EQ(h.ctrl->gameState, c.wrong ? GameState::Pause : GameState::Playing) << c.what;
        if (c.wrong) {
            TileWrong* wrong = h.screen.pool->GetTileWrong();
            EXPECT_EQ(wrong->lane, lane);
            // The marker keeps the index of the current tile, the one still to be tapped, even
            // where its height comes from the next tile.
            EXPECT_EQ(wrong->note_index, cur->note_index);
            // For the wrong touches, only the one beside the current tile is judged by that tile;
            // both the one in the gap and the one beside the next tile take the next tile's
            // height.
            const TileData* judged = c.height == TouchCase::InsideCurrent ? cur : next;
            EXPECT_FLOAT_EQ(wrong->GetHeight(), judged->GetHeight());
            EXPECT_FLOAT_EQ(wrong->node()->position().x, h.align()->lanes[static_cast<size_t>(lane)]);
        }
    }
}

// A touch below the current tile is harmless in either lane. In the gap the judging tile is the
// next one, so the current tile's own lane is wrong there and the next tile's lane is not. A touch
// in the next tile's lane costs nothing, though that tile cannot be tapped yet.
INSTANTIATE_TEST_SUITE_P(
    Cases, BackgroundTouch,
    testing::Values(
        TouchCase{"below the current tile, its lane", TouchCase::SameAsCurrent, TouchCase::BelowCurrent,
                  false},
        TouchCase{"below the current tile, other lane", TouchCase::OtherLane, TouchCase::BelowCurrent, false},
        TouchCase{"beside the current tile", TouchCase::OtherLane, TouchCase::InsideCurrent, true},
        TouchCase{"above the current tile in its lane", TouchCase::SameAsCurrent,
                  TouchCase::AboveCurrentBelowNext, true},
        TouchCase{"above the current tile in the next tile's lane", TouchCase::SameAsNext,
                  TouchCase::AboveCurrentBelowNext, false},
        TouchCase{"beside the next tile", TouchCase::OtherLane, TouchCase::InsideNext, true},
        TouchCase{"in the next tile's lane at its height", TouchCase::SameAsNext, TouchCase::InsideNext,
                  false}));

TEST(PlayLoop, BackgroundTouchThroughTheScreenFindsItsLane) {
    PlayHarness h;
    h.SetChart({{0.0f}, {2.0f}});
    h.StartAndRelease();
    TileData* cur = h.ctrl->tileActives[0];
    const int32_t other = (cur->lane + 1) % 4;
    h.TouchWorld(h.align()->lanes[static_cast<size_t>(other)], cur->GetHeight() + 1.0f);
    EXPECT_EQ(h.misses, 1);
    EXPECT_EQ(h.screen.pool->GetTileWrong()->lane, other);
}

TEST(PlayLoop, OnlyTheLowestUntappedTileOrItsPartnerCanBeTapped) {
    PlayHarness h;
    h.SetChart({{0.0f}, {1.0f}, {1.0f}, {2.0f}});
    h.StartAndRelease();
    // A copy, not a reference, so the indexes keep naming the same tiles even if the controller's
    // list changes during the taps.
    auto t = h.ctrl->tileActives;
    EXPECT_TRUE(h.ctrl->CanHit(*t[0]));
    EXPECT_FALSE(h.ctrl->CanHit(*t[1]));
    h.Tap(*t[1]);
    EXPECT_FALSE(t[1]->isTapped);
    h.Tap(*t[0]);
    EXPECT_TRUE(t[0]->isTapped);
    EXPECT_EQ(h.tapped, 2);  // the start tile and row 0
    h.Tap(*t[0]);
    EXPECT_EQ(h.tapped, 2) << "a second touch on a tapped tile does nothing";
    // The dual pair: the partner may go first.
    EXPECT_TRUE(h.ctrl->CanHit(*t[2]));
    h.Tap(*t[2]);
    EXPECT_TRUE(t[2]->isTapped);
    // Taking the partner first does not use up the pair: its first tile can still be hit, and the
    // row after it stays closed until that tile is tapped.
    EXPECT_TRUE(h.ctrl->CanHit(*t[1]));
    EXPECT_FALSE(h.ctrl->CanHit(*t[3]));
    h.ctrl->Pause();
    EXPECT_FALSE(h.ctrl->CanHit(*t[1])) << "nothing can be hit while paused";
}

// The factor is 1 + 0.2 for each loop, so the tenth loop reaches 3 and later ones stay there.
// NewLoop is called directly, without playing the passes. The music's scale must follow the
// factor, or the recording would run at a different rate from the tiles.
TEST(PlayLoop, SpeedFactorRisesByAFifthPerLoopUpToThree) {
    PlayHarness h;
    h.SetEvenChart(2);
    h.ctrl->OnGamePlayStart();
    const float expected[] = {1.2f, 1.4f, 1.6f, 1.8f, 2.0f, 2.2f, 2.4f, 2.6f, 2.8f, 3.0f, 3.0f, 3.0f};
    for (int i = 0; i < 12; ++i) {
        h.ctrl->NewLoop();
        EXPECT_NEAR(h.ctrl->speedAddToLoop, expected[i], 1e-5) << "loop " << i + 1;
        EXPECT_EQ(h.ctrl->currentLoop, i + 1);
        EXPECT_EQ(h.ctrl->currentNoteData, 0);
        EXPECT_EQ(h.ctrl->vecForwardCam.y, 0.0f);
        EXPECT_FLOAT_EQ(h.screen.music->scale, h.ctrl->speedAddToLoop);
    }
    // Compared exactly, unlike the check with a tolerance in the loop: at the limit the value is 3
    // itself and not a sum of rounded steps.
    EXPECT_EQ(h.ctrl->speedAddToLoop, 3.0f);
    EXPECT_FLOAT_EQ(h.ctrl->GetGameSpeed(), 3.0f * h.ctrl->cameraSpeed);
}

TEST(PlayLoop, AutoModeNeverMissesButWrongLaneStillCounts) {
    PlayHarness h;
    h.ctrl->isAutoMode = true;
    h.SetChart({{0.0f}, {1.0f, 1440}, {2.5f}, {3.0f}, {3.0f}, {4.0f}});
    h.StartAndRelease();
    h.RunSeconds(12);
    EXPECT_EQ(h.misses, 0);
    EXPECT_EQ(h.ctrl->gameState, GameState::Playing);
    EXPECT_GE(h.ctrl->currentLoop, 1);
    EXPECT_GE(h.finished, 6) << "the long tile is held to its top in auto mode too";

    TileData* cur = h.ctrl->GetTileCurrentHit();
    ASSERT_NE(cur, nullptr);
    const int32_t other = (cur->lane + 1) % 4;
    // Auto mode taps the tiles by itself but does not excuse a stray touch. One beside the current
    // tile still counts as a miss and pauses play.
    h.ctrl->OnCameraHit(other, {h.align()->lanes[static_cast<size_t>(other)], cur->GetHeight() + 1.0f, 0});
    EXPECT_EQ(h.misses, 1);
    EXPECT_EQ(h.ctrl->gameState, GameState::Pause);
}

// A new loop is started by the last row leaving the screen. With no rows that must not happen on
// every frame, so the loop counter stays at 0 while the camera goes on climbing.
TEST(PlayLoop, EmptyChartSpawnsNothingAndNeverLoops) {
    PlayHarness h;
    h.SetChart({});
    h.StartAndRelease();
    h.RunSeconds(10);
    EXPECT_TRUE(h.ctrl->tileActives.empty());
    EXPECT_EQ(h.ctrl->currentLoop, 0);
    EXPECT_EQ(h.ctrl->gameState, GameState::Playing);
    EXPECT_GT(h.CameraY(), 40.0f);
}

TEST(PlayLoop, LastDualRowStartsTheNewLoopWhenThePartnerScrollsAway) {
    PlayHarness h;
    h.ctrl->isAutoMode = true;
    h.SetChart({{0.0f}, {1.0f}, {1.0f}});
    h.StartAndRelease();
    // Copied before the run, because the tiles leave the controller's list and t[2] is still
    // looked at after it has gone back to the pool.
    auto t = h.ctrl->tileActives;
    ASSERT_EQ(t.size(), 3u);
    ASSERT_EQ(t[2]->tileDual, t[1]);
    // Both leave on the same frame, first the first tile, then the partner with the last index.
    ASSERT_TRUE(h.RunUntil([&] { return h.ctrl->currentLoop > 0; }));
    // Both tiles of the last row leave on one frame, yet the pass may end just once; a second
    // NewLoop would show here and as a factor of 1.4.
    EXPECT_EQ(h.ctrl->currentLoop, 1);
    EXPECT_FLOAT_EQ(h.ctrl->speedAddToLoop, 1.2f);
    EXPECT_LT(t[2]->GetTopTile(), -500.0f) << "the partner went back to the pool";
}

TEST(PlayLoop, NewLoopRestartsTheChartAtTheSameHeightsFaster) {
    PlayHarness h;
    h.ctrl->isAutoMode = true;
    h.SetEvenChart(3);
    h.StartAndRelease();
    const float firstY = h.ctrl->tileActives.front()->GetHeight();
    ASSERT_TRUE(h.RunUntil([&] { return h.ctrl->currentLoop == 1; }));
    // One more frame lets the first batch of the new pass be placed before its front tile is
    // compared.
    h.Frame();
    EXPECT_LT(h.CameraY(), 1.0f) << "the camera jumps back to height 0";
    ASSERT_FALSE(h.ctrl->tileActives.empty());
    EXPECT_FLOAT_EQ(h.ctrl->tileActives.front()->GetHeight(), firstY);
    const float y0 = h.CameraY();
    h.Frame(60);
    // Sixty frames are one second, so the climb is the first pass's 4.8 units times the new
    // factor: 5.76. Positions stay as they were and only the speed changes.
    EXPECT_NEAR(h.CameraY() - y0, 4.8f * 1.2f, 0.01f);
}

TEST(PlayLoop, SecondStartRecyclesTheTrackAndBeginsAgain) {
    PlayHarness h;
    h.SetEvenChart(20);
    h.StartAndRelease();
    // The release frame places 8 of the 20 rows, and these three add 4, 2 and 1, which fills the
    // limit of 15. The second start therefore has a full track to clear.
    h.Frame(3);
    ASSERT_EQ(h.ctrl->tileActives.size(), 15u);
    h.ctrl->OnGamePlayStart();
    EXPECT_TRUE(h.ctrl->tileActives.empty());
    EXPECT_EQ(h.ctrl->gameState, GameState::Init);
    EXPECT_EQ(h.ctrl->currentNoteData, 0);
    EXPECT_TRUE(h.startTile()->node()->activeSelf());
}

namespace {

// A pass that ends on a chord: a long note and a short one struck together, as a recording's chart
// gives them (rows 2 and 3 form one dual row).
struct ChordEnding {
    PlayHarness h;
    TileData* longTile = nullptr;
    TileData* shortTile = nullptr;

    // Plays the two single rows and stops with the chord at the hit line, still untouched, so each
    // test decides what happens to its two tiles. The long tile is 14.4 units high and the short
    // one 2.4, so they leave the screen at very different times.
    ChordEnding() {
        h.SetChart({{0.0f}, {1.0f}, {2.0f, 1440}, {2.0f, 240}});
        h.StartAndRelease();
        TapAtHitLine(h.ctrl->tileActives[0]);
        TapAtHitLine(h.ctrl->tileActives[1]);
        longTile = h.ctrl->tileActives[2];
        shortTile = h.ctrl->tileActives[3];
        EXPECT_EQ(shortTile->tileDual, longTile);
        WaitForHitLine(longTile);
    }
    void WaitForHitLine(TileData* t) {
        ASSERT_TRUE(h.RunUntil([&] { return t->GetHeight() <= h.HitLine() - 1.0f; }));
    }
    // One unit above the tile's bottom, which is about on the hit line once WaitForHitLine has
    // returned. The result is a screen position and goes stale when the camera moves.
    platform::Vec2 HitPoint(const TileData* t) const {
        return h.ScreenOf(platform::Vec3(t->node()->position().x, t->GetHeight() + 1.0f, 0));
    }
    void TapAtHitLine(TileData* t) {
        WaitForHitLine(t);
        const platform::Vec2 p = HitPoint(t);
        // Taps use pointer 1, so that pointer 0 is free to go on holding the long tile meanwhile.
        h.window.Tap(p.x, p.y, 1);
        h.Frame();
        ASSERT_TRUE(t->isTapped);
    }
};

}  // namespace

TEST(PlayLoop, AChordsUntappedTileIsJudgedBeforeTheNextPassBegins) {
    ChordEnding c;
    // Only the short partner is taken; it leaves the screen long before its long neighbour would be
    // missed.
    c.TapAtHitLine(c.shortTile);
    // Waits for either outcome, so if the pass ended too soon the checks below would say so,
    // instead of the run continuing into the next pass.
    ASSERT_TRUE(c.h.RunUntil([&] { return c.h.misses > 0 || c.h.ctrl->currentLoop > 0; }));
    EXPECT_EQ(c.h.misses, 1) << "the stranded tile is missed";
    EXPECT_EQ(c.h.ctrl->currentLoop, 0);
    // A little longer than the half-second rewind, so the state has moved on from Pause to Ready.
    c.h.RunSeconds(0.6f);
    ASSERT_EQ(c.h.ctrl->gameState, GameState::Ready);

    // Resuming on it finishes the pass; the next one plays as the first did.
    const platform::Vec2 p = c.HitPoint(c.longTile);
    c.h.window.Tap(p.x, p.y);
    c.h.Frame();
    ASSERT_EQ(c.h.ctrl->gameState, GameState::Playing);
    ASSERT_TRUE(c.h.RunUntil([&] { return c.h.ctrl->currentLoop == 1; }));
    c.h.Frame();
    ASSERT_FALSE(c.h.ctrl->tileActives.empty());
    TileData* row0 = c.h.ctrl->tileActives.front();
    // Index 0 at the front shows that no tile of the finished pass is left ahead of the new ones;
    // a leftover would have to be tapped before row 0 could be.
    EXPECT_EQ(row0->note_index, 0);
    c.TapAtHitLine(row0);
    EXPECT_EQ(c.h.ctrl->gameState, GameState::Playing);
    EXPECT_EQ(c.h.misses, 1);
}

TEST(PlayLoop, ALongTileHeldAcrossTheEndOfThePassFinishesFirst) {
    ChordEnding c;
    const platform::Vec2 p = c.HitPoint(c.longTile);
    c.h.window.Press(p.x, p.y, 0);  // held
    c.TapAtHitLine(c.shortTile);
    // Taken after the short tile's tap, so the one further finish expected below belongs to the
    // held tile.
    const int finishedBefore = c.h.finished;
    ASSERT_TRUE(c.h.RunUntil([&] { return c.h.ctrl->currentLoop > 0; }));
    EXPECT_EQ(c.h.finished, finishedBefore + 1) << "the held tile reached its top before the jump back";
    EXPECT_EQ(c.h.misses, 0);
    // The finger is lifted after the jump back, when its tile is already done; the late release
    // must not disturb the new pass.
    c.h.window.Release(0);
    c.h.Frame();
    EXPECT_EQ(c.h.ctrl->gameState, GameState::Playing);
}

// The drawn height is 4.8 x ticks / 480 but at least 2.4, half a tile: 120 ticks would be 1.2 and
// is raised, while 360 ticks keeps its 3.6. The touch area follows the drawn height. TileHeight on
// the controller still returns the raw length, down to 0, so the two must not be mixed up.
TEST(PlayLoop, ThinTilesAreDrawnAndTouchedAtHalfATileKeepingTheChartsLength) {
    struct Case {
        int32_t ticks;
        float drawn;
    };
    for (const Case c : {Case{0, 2.4f}, Case{120, 2.4f}, Case{240, 2.4f}, Case{360, 3.6f}, Case{480, 4.8f}}) {
        SCOPED_TRACE(c.ticks);
        PlayHarness h;
        h.SetChart({{0.0f, c.ticks}, {1.0f}});
        h.StartAndRelease();
        TileData* t = h.ctrl->tileActives.front();
        EXPECT_FLOAT_EQ(t->sprite->size.y, c.drawn);
        EXPECT_FLOAT_EQ(t->GetTopTile(), t->GetHeight() + c.drawn);
        EXPECT_FLOAT_EQ(h.ctrl->TileHeight(h.ctrl->list_group_notes[0]), 4.8f * float(c.ticks) / 480.0f);
        ASSERT_TRUE(h.RunUntil([&] { return t->GetHeight() <= h.HitLine() - 1.0f; }));
        // A touch just above the note's own (zero) length takes the tile.
        h.TouchWorld(t->node()->position().x, t->GetHeight() + 0.5f);
        EXPECT_TRUE(t->isTapped);
        EXPECT_EQ(h.misses, 0);
    }
}

TEST(PlayLoop, SongFileAndRandomLaneHelpers) {
    PlayHarness h;
    auto clip = platform::AudioClip::Create("song", 2, 48000, std::vector<float>(9600));
    h.ctrl->OnInitSongFile(clip);
    EXPECT_EQ(h.screen.music->clip, clip);
    std::set<int32_t> seen;
    // The two arguments are the lanes to choose between, not the ends of a range: lanes 1 and 2
    // must not turn up. The 64 draws give both choices ample chance to appear.
    for (int i = 0; i < 64; ++i) seen.insert(h.ctrl->GetRandomLane(0, 3));
    EXPECT_EQ(seen, (std::set<int32_t>{0, 3}));
}
