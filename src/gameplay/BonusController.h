#pragma once
// Bonus diamonds beside the chart's rows. The play loop calls it as it places rows; until bonus
// diamonds are in the game no row gets one.
#include <cstdint>

#include "platform/core/Component.h"

class TileData;

class BonusController : public platform::Component {
public:
    TileData* tileBonus = nullptr;

    // After each placed row that is not the second tile of a dual pair.
    void CheckBonusTile(TileData& tile, int32_t noteIndex, int32_t lane) {
        (void)tile;
        (void)noteIndex;
        (void)lane;
    }
    // The bonus tile exists and is shown.
    bool IsActiveTileBonus() const { return false; }
    void RemoveBonusTile() {}
};
