#pragma once
// The diamond tile placed now and then beside a row. It takes its first touch in any game state and
// counts one diamond into the session when tapped.
#include <functional>

#include "gameplay/tiles/TileData.h"
#include "platform/core/Event.h"
#include "platform/core/Tween.h"

class PlaySession;

class TileBonus : public TileData {
public:
    platform::Event<TileBonus&> OnCollect;
    platform::Node* collectText = nullptr;  // "+1" shown while it is collected
    platform::TweenHandle collectTween;
    PlaySession* session = nullptr;  // the run played: counts the diamond

    // The bonus keeps the size of its own sprite; `size` is ignored.
    void OnInit(platform::Vec3 position, platform::Vec2 size, const NoteGroup* row, int32_t noteIndex,
                int32_t laneIndex) override;
    void OnTileTap(platform::Vec3 point) override;
    // Fades and punches the diamond away, then calls `callback` (unless the tile is gone by then).
    void DoCollect(std::function<void()> callback);
};
