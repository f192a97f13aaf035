/*
 * Checks which lane may follow another, which lane partners a dual tile, and that draws repeat for
 * a given seed. The random rules are tested by drawing many times and comparing the set of lanes
 * reached. All draws come from the shared platform::Random state, so tests that draw seed it
 * first.
 */
#include <gtest/gtest.h>

#include <set>

#include "gameplay/chart/LaneRules.h"
#include "gameplay/tiles/LaneRandom.h"
#include "platform/core/Random.h"

namespace {

// Draws many times and records every lane reached.
std::set<int32_t> Reached(int32_t from) {
    // With 400 draws, a lane that can be reached is very unlikely to be missing from the set.
    std::set<int32_t> out;
    for (int i = 0; i < 400; ++i) out.insert(LaneRules::NextLane(from));
    return out;
}

}  // namespace

TEST(LaneRules, SingleTilesAlternateParityAndNeverRepeat) {
    platform::Random::InitState(7);
    struct Case {
        int32_t from;
        std::set<int32_t> expected;
    };
    // The last two starting lanes lie outside 0 to 3; they have no parity rule and may lead to any
    // lane.
    const Case cases[] = {
        {0, {1, 3}}, {2, {1, 3}}, {1, {0, 2}}, {3, {0, 2}}, {-1, {0, 1, 2, 3}}, {4, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) EXPECT_EQ(Reached(c.from), c.expected) << "from lane " << c.from;
}

TEST(LaneRules, DualPartnerIsTwoLanesOver) {
    // The partner is (lane + 2) % 4, so applying it twice returns to the start.
    const int32_t expected[] = {2, 3, 0, 1};
    for (int32_t lane = 0; lane < 4; ++lane) EXPECT_EQ(LaneRules::DualLane(lane), expected[lane]);
}

TEST(LaneRules, SameSeedReplaysTheSameLanes) {
    auto run = [] {
        platform::Random::InitState(1234);
        std::vector<int32_t> lanes;
        int32_t lane = 0;
        for (int i = 0; i < 64; ++i) lanes.push_back(lane = LaneRules::NextLane(lane));
        return lanes;
    };
    EXPECT_EQ(run(), run());
}

TEST(LaneRules, RandomLaneComponentPicksOneOfTheTwo) {
    platform::Random::InitState(3);
    LaneRandom lanes;
    EXPECT_FLOAT_EQ(lanes.tickVariable, 1.125f);
    EXPECT_EQ(lanes.GetDualTileLane(3), 1);
    std::set<int32_t> seen;
    for (int i = 0; i < 100; ++i) seen.insert(lanes.GetRandomLane(1, 2));
    EXPECT_EQ(seen, (std::set<int32_t>{1, 2}));
}
