/*
 * Picks lanes from the shared random stream: NextLane and RandomLane take one draw per call and
 * DualLane takes none, so an added or dropped call shifts later draws.
 */
#include "gameplay/chart/LaneRules.h"

#include "platform/core/Random.h"

namespace LaneRules {

int32_t NextLane(int32_t lane) {
    if (lane == 0 || lane == 2) return platform::Random::Range(0, 2) == 0 ? 1 : 3;
    if (lane == 1 || lane == 3) return platform::Random::Range(0, 2) == 0 ? 0 : 2;
    return platform::Random::Range(0, 4);
}

int32_t DualLane(int32_t lane) { return lane < 2 ? lane + 2 : lane - 2; }

int32_t RandomLane(int32_t laneA, int32_t laneB) {
    return platform::Random::Range(0, 2) == 0 ? laneA : laneB;
}

}  // namespace LaneRules
