#pragma once
// Bonus diamonds beside the chart's rows: now and then the single bonus tile is placed two lanes over
// from a placed row; tapping it collects a diamond for the run and counts up the HUD's counter.
#include <cstdint>

#include "gameplay/tiles/TileBonus.h"
#include "platform/core/Component.h"

namespace platform {
class Camera;
class Node;
class Text;
}  // namespace platform
class AlignCamera;
class GamePlayCtrl;
class PlaySession;
class TilePool;

class BonusController : public platform::Component {
public:
    TilePool* tilePool = nullptr;
    GamePlayCtrl* gamePlayCtrl = nullptr;  // lanes, screen bottom and camera; the running one when unset
    platform::Node* tilePoolParent = nullptr;
    platform::Node* camParent = nullptr;  // moves with the camera
    platform::Node* collectDiamondGroup = nullptr;
    platform::Text* collectDiamondText = nullptr;
    TileBonus* tileBonus = nullptr;
    float percent = 0.0f;
    int32_t startBonusIndex = 10;
    int32_t distanceBonusIndex = 50;
    int32_t bonusCount = 0;
    PlaySession* session = nullptr;  // the run played: its diamonds are the counter's

    // Whether a draw of r (0-999) places a bonus at this chance.
    static bool Roll(float percent, int r) { return percent > static_cast<float>(r) / 1000.0f; }
    // Lane two over: 0 <-> 2, 1 <-> 3.
    static int32_t BonusLane(int32_t lane) { return (lane + 2) % 4; }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // After each placed row that is not the second tile of a dual pair; noteIndex is the row's
    // index + 1.
    void CheckBonusTile(TileData& tile, int32_t noteIndex, int32_t lane);
    // The bonus tile exists and is shown.
    bool IsActiveTileBonus() const;
    void RemoveBonusTile();
    void OnDiamondCollect(TileBonus& bonus);

private:
    GamePlayCtrl* Ctrl() const;
    AlignCamera* Field() const;
};
