#include "gameplay/themes/TileSkin.h"

#include <algorithm>

#include "gameplay/tiles/TileData.h"
#include "platform/core/Node.h"
#include "platform/render/SpriteRenderer.h"

void TileSkin::LateUpdate() {
    if (!tile || !tile->sprite) return;
    platform::SpriteRenderer* body = tile->sprite;
    if (tapped) body->sprite = tile->isTapped ? tapped : normal;
    const platform::Vec2 size = body->size;
    // Caps never overlap on a tile shorter than both together.
    const float room = std::max(size.y, 0.0f);
    const float total = topCapHeight + bottomCapHeight;
    const float shrink = total > room && total > 0 ? room / total : 1.0f;
    if (bottomCap) {
        bottomCap->size = {size.x, bottomCapHeight * shrink};
        bottomCap->node()->localPosition = {0, 0, 0};
        bottomCap->SetAlpha(body->alpha());
    }
    if (topCap) {
        topCap->size = {size.x, topCapHeight * shrink};
        topCap->node()->localPosition = {0, size.y - topCapHeight * shrink, 0};
        topCap->SetAlpha(body->alpha());
    }
}
