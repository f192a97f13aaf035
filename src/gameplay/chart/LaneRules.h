#pragma once
// How tiles pick their lanes (0-3, left to right). Draws come from the game's seeded random stream,
// so a seed replays a run's lanes exactly.
#include <cstdint>

namespace LaneRules {

// The next single tile goes to a lane of the other parity, never the same lane: from 0 or 2 to 1 or
// 3, from 1 or 3 to 0 or 2; from anything else to any of the four.
int32_t NextLane(int32_t lane);
// The partner of a dual row sits two lanes over: 0<->2, 1<->3.
int32_t DualLane(int32_t lane);
// One of the two with equal chance.
int32_t RandomLane(int32_t laneA, int32_t laneB);

}  // namespace LaneRules
