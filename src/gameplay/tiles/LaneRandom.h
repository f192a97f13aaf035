#pragma once
// Lane helper component for scenes that place tiles outside the play loop (tutorial hands, effects):
// the same dual and random lane rules as the play loop.
#include <cstdint>

#include "gameplay/chart/LaneRules.h"
#include "platform/core/Component.h"

class LaneRandom : public platform::Component {
public:
    float tickVariable = 1.125f;

    int32_t GetDualTileLane(int32_t lane) const { return LaneRules::DualLane(lane); }
    int32_t GetRandomLane(int32_t laneA, int32_t laneB) const { return LaneRules::RandomLane(laneA, laneB); }
};
