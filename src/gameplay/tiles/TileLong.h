#pragma once
// A tile that must be held: a fill climbs the tile with the finger, and a tile held to its top
// finishes with a "+N" label. Released early, it stays tapped but never finishes.
#include <cstdint>

#include "gameplay/tiles/TileData.h"

class TileLabel;

class TileLong : public TileData {
public:
    platform::SpriteRenderer* fill = nullptr;
    platform::SpriteRenderer* tail = nullptr;
    TileLabel* scoreTM = nullptr;
    platform::Vec3 posTaped;   // screen pixels of the touch that took the tile
    float touchVision = 2.0f;  // the fill reaches this far above the finger
    bool isTileUpped = false;

    // Bonus tile lengths shown and scored for a finished tile of this drawn height: one per tile
    // length beyond the first, 1 to 10.
    static int32_t BonusForHeight(float height);

    void OnInit(platform::Vec3 position, platform::Vec2 size, const NoteGroup* row, int32_t noteIndex,
                int32_t laneIndex) override;
    void OnTileTap(platform::Vec3 point) override;
    void OnTileUp() override;
    void OnTileFinish() override;
    void Update() override;

private:
    void GrowFill();
};
