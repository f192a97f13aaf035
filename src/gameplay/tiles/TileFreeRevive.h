#pragma once
// The free-revive offer on a missed tile: a heart over the tile and an arc that closes over it in
// five seconds. Tapping the tile spends one item and play goes on (the play loop resumes on that
// tap); letting the arc close raises OnCancelRevive, and the continue screen takes the miss over.
// A touch anywhere else takes a second off.
#include <cstdint>
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"

namespace platform {
class Material;
class Node;
class SpriteRenderer;
}  // namespace platform
class PlaySession;
class TileData;

class TileFreeRevive : public platform::Component {
public:
    static constexpr float kTileHeight = 4.8f;  // the overlay covers one tile length
    static constexpr float kHeartSize = 0.25f;

    // The offer timed out. Raised on the main thread; raising it with no listener is harmless.
    static inline platform::Event<> OnCancelRevive;

    platform::SpriteRenderer* spriteRenderer = nullptr;  // drawn with a material holding "_Arc2"
    platform::Node* heart = nullptr;
    PlaySession* session = nullptr;  // where the item is spent
    float fill = 0;                  // the arc last written, degrees
    platform::Vec2 posTile;
    platform::Vec2 scaleTile;
    float timeToFill = 5.0f;
    float timer = 0;
    bool isCountdown = false;
    bool isFinished = false;  // never set: nothing blocks the offer

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

    // Places the overlay on the missed tile and starts its countdown.
    virtual void UpdateTile(TileData& tile);
    // Writes the arc in degrees to the material when it changed.
    void SetFill(float value);
    bool IsShown() const;

private:
    void Show(bool on);
    void OnTileTapped(TileData& tile);

    uint64_t pressesSeen_ = 0;
};
