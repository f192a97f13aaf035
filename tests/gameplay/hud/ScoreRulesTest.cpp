// The arithmetic of the heads-up display: perfect bonuses, the perfect window, star thresholds and
// the star progress, without a play screen.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gameplay/hud/GUIScore.h"
#include "gameplay/hud/GUIStartInGame.h"
#include "gameplay/tiles/TileShort.h"
#include "ui/widgets/Scale2DObject.h"

TEST(PerfectBonus, TableGivesTheHighestReachedThreshold) {
    const std::vector<int32_t> combo{0, 5, 10}, points{0, 1, 3};
    struct Case {
        int32_t streak, bonus;
    };
    const Case cases[] = {{1, 0}, {4, 0}, {5, 1}, {9, 1}, {10, 3}, {250, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(GUIScore::PerfectBonus(c.streak, combo, points), c.bonus) << c.streak;

    // Entry 0 is never consulted, so a one-entry table gives nothing, and no table gives nothing.
    EXPECT_EQ(GUIScore::PerfectBonus(100, {0}, {7}), 0);
    EXPECT_EQ(GUIScore::PerfectBonus(100, {}, {}), 0);
    // Lists of unequal length: entries without a partner are ignored, never read past the end.
    EXPECT_EQ(GUIScore::PerfectBonus(100, {0, 5, 10}, {0, 2}), 2);
    EXPECT_EQ(GUIScore::PerfectBonus(100, {0, 5}, {0, 2, 9}), 2);
}

TEST(PerfectBonus, ThePerfectWindowIsTheTilesLowestLengthStrictly) {
    const float hit = 10.0f;
    struct Case {
        float bottom;
        bool perfect;
    };
    const Case cases[] = {
        {10.01f, false},  // the hit line just below the bottom edge
        {9.99f, true},    // just above it
        {7.6f, true},     // the middle of the first length
        {5.21f, true},    // the top of the first length
        {5.19f, false},   // more than a length below
        {12.0f, false},   // tapped early, far above the line
    };
    for (const Case& c : cases) EXPECT_EQ(GUIScore::IsPerfect(c.bottom, hit), c.perfect) << c.bottom;
}

TEST(StarThresholds, ThirdsOfOnePassThenCrownsOverThreePasses) {
    using T = std::array<int32_t, 7>;
    EXPECT_EQ(GUIStartInGame::StarThresholds(10), (T{0, 3, 6, 10, 15, 20, 30}));
    EXPECT_EQ(GUIStartInGame::StarThresholds(2), (T{0, 0, 0, 2, 3, 4, 6}));
    EXPECT_EQ(GUIStartInGame::StarThresholds(0), (T{0, 0, 0, 0, 0, 0, 0}));
}

namespace {

// Stars reached tap by tap (the start tile is tap 1) for a chart of `rows` rows.
struct StarRun {
    GUIStartInGame stars;
    TileShort tile;
    std::vector<int> raised;
    std::vector<float> fills;

    explicit StarRun(int32_t rows) {
        stars.NoteParsed(rows);
        GUIStartInGame::OnStarChange.Add(this, [this](int s) { raised.push_back(s); });
    }
    ~StarRun() { GUIStartInGame::OnStarChange.Remove(this); }
    // The tap (1-based) on which each step was reached.
    std::vector<int> Tap(int taps) {
        std::vector<int> at;
        for (int i = 1; i <= taps; ++i) {
            const int before = stars.currentStar;
            stars.OnTileTapped(tile);
            fills.push_back(stars.percent);
            if (stars.currentStar != before) at.push_back(i);
        }
        return at;
    }
};

}  // namespace

TEST(StarProgress, TenRowsReachEachStepOnItsThreshold) {
    StarRun run(10);
    // The start tile counts: the first star comes with the second row's tap.
    EXPECT_EQ(run.Tap(40), (std::vector<int>{3, 6, 10, 15, 20, 30}));
    EXPECT_EQ(run.raised, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(run.stars.currentTileTapped, 40);
    for (size_t i = 1; i < run.fills.size(); ++i) EXPECT_GE(run.fills[i], run.fills[i - 1]) << i;
    EXPECT_LT(run.fills[28], 1.0f);
    EXPECT_EQ(run.fills[29], 1.0f);  // the last crown fills the bar
    EXPECT_EQ(run.fills.back(), 1.0f);
}

TEST(StarProgress, TwoRowsTakeOneStepPerTapAndTheBarStaysFinite) {
    StarRun run(2);
    // Thresholds 0, 0, 0: the start tile reaches star 1, the next tap star 2 (one step per tap).
    EXPECT_EQ(run.Tap(6), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    for (float f : run.fills) {
        EXPECT_TRUE(std::isfinite(f));
        EXPECT_LE(f, 1.0f);
    }
    EXPECT_EQ(run.fills.back(), 1.0f);
}
