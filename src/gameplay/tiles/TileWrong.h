#pragma once
// Marks a touch in a wrong lane: shown where the touch was, half transparent, with a short shake.
#include "gameplay/tiles/TileData.h"
#include "platform/core/Tween.h"

class TileWrong : public TileData {
public:
    void OnInit(platform::Vec3 position, platform::Vec2 size, const NoteGroup* row, int32_t noteIndex,
                int32_t laneIndex) override;
    // Plays the mark's animation from the start.
    void WrongTap();

    platform::TweenHandle animation;
};
