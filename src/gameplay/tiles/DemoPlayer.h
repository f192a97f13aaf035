#pragma once
// Plays a song as a perfect player would: every tile is touched at the hit line at the middle of its
// first tile length, and long tiles are held to their end. Touches go through LaneTouch, so they
// are judged like a finger's; runs with it show (and measure) perfect streaks and the crown phases.
#include <array>

#include "platform/core/Component.h"

class GamePlayCtrl;
class LaneTouch;
class TileData;

class DemoPlayer : public platform::Component {
public:
    GamePlayCtrl* ctrl = nullptr;
    LaneTouch* touch = nullptr;

    void Update() override;

private:
    std::array<TileData*, 4> held_{};  // the tile each lane's touch was pressed for
};
