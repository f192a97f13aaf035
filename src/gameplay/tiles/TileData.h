#pragma once
// Base of every tile: the touchable sprite that stands for one row of the chart. The node's position
// is the tile's bottom edge at its lane's centre (the sprite's pivot is its bottom centre).
//
// The three class-wide events are raised synchronously, in subscription order.
#include <cstdint>
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/core/Templates.h"
#include "platform/input/PointerEvents.h"

namespace platform {
class Camera;
class SpriteRenderer;
}  // namespace platform
struct NoteGroup;

class TileData : public platform::Component,
                 public platform::IPointerDownHandler,
                 public platform::IPointerUpHandler {
public:
    static inline platform::Event<TileData&> OnTileTapped;
    static inline platform::Event<TileData&> OnTileFinished;
    static inline platform::Event<> OnTileStartUp;

    platform::SpriteRenderer* sprite = nullptr;
    const NoteGroup* noteData = nullptr;  // none for the start tile
    int32_t note_index = 0;
    int32_t lane = 0;
    bool isTapped = false;
    bool isFinish = false;
    platform::Camera* cameraTarget = nullptr;
    TileData* tileDual = nullptr;
    // Asked before a touch is taken; none (the start and bonus tiles) takes any first touch.
    std::function<bool(TileData&)> CanHit;
    platform::Vec2 tileSize;

    // Builds a fresh copy of this tile's tree; set on templates, copied to every tile made from one.
    platform::Templates::Builder builder;

    void OnPointerDown(platform::PointerEventData& e) override;
    void OnPointerUp(platform::PointerEventData& e) override;

    virtual void OnInit(platform::Vec3 position, platform::Vec2 size, const NoteGroup* row, int32_t noteIndex,
                        int32_t laneIndex);
    // `point` is the touch in screen pixels.
    virtual void OnTileTap(platform::Vec3 point);
    virtual void OnTileUp() {}
    virtual void OnTileFinish();

    void ResetStateTile();
    // Height on the track of the tile's top edge.
    float GetTopTile() const;
    platform::Vec2 GetSize() const { return tileSize; }
    // Height on the track of the tile's bottom edge.
    float GetHeight() const;
};
