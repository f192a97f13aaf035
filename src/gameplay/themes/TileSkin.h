#pragma once
// The drawn look of a themed tile beyond its body sprite: a tapped picture once the tile has been
// taken, and the fixed caps of a sliced (long) tile, whose body shows only the stretchable middle.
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
    float topCapHeight = 0.0f;  // world units at a tile length of 4.8
    float bottomCapHeight = 0.0f;

    void LateUpdate() override;
};
