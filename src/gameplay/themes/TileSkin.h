#pragma once
// The drawn look of a themed tile beyond its body sprite: a tapped picture once the tile has been
// taken, and the three slices of a sliced (long) tile: fixed caps at both ends and the stretchable
// middle between them, drawn in place of the body (which keeps the tile's size and hit area). The
// long tile's tail starts where the middle does, so it runs up the drawn track at every length.
// Follows the body's size and alpha, so the tile code never needs to know about it.
#include <memory>

#include "platform/core/Component.h"

namespace platform {
class Sprite;
class SpriteRenderer;
}  // namespace platform
class TileData;

class TileSkin : public platform::Component {
public:
    TileData* tile = nullptr;
    std::shared_ptr<platform::Sprite> normal;
    std::shared_ptr<platform::Sprite> tapped;  // none: the body keeps its picture
    platform::SpriteRenderer* topCap = nullptr;
    platform::SpriteRenderer* bottomCap = nullptr;
    platform::SpriteRenderer* middle = nullptr;
    platform::SpriteRenderer* tail = nullptr;
    float topCapHeight = 0.0f;  // world units on a tile capWidth wide
    float bottomCapHeight = 0.0f;
    float capWidth = 0.0f;  // 0: caps keep their height at any width

    void LateUpdate() override;
};
