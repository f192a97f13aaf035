/*
 * Lays out a tile's extra pictures from its body's current size and alpha, recomputed on every
 * LateUpdate so that a resized or fading tile stays in step.
 */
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
    // Caps keep the art's proportions on narrow or wide lanes (no oval heads).
    const float widthScale = capWidth > 0 ? size.x / capWidth : 1.0f;
    const float caps = topCapHeight + bottomCapHeight;
    const float wanted = caps * widthScale;
    // With caps of 0.6 and 0.4 made for width 2.7, a tile 1.35 wide and 4.8 tall gets caps of 0.3
    // and 0.2 and a middle of 4.3. At 2.7 wide but 0.5 tall the caps are squeezed to 0.3 and 0.2,
    // leaving no middle.
    const float shrink = (wanted > room && wanted > 0 ? room / wanted : 1.0f) * widthScale;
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
    if (middle) {
        // The middle replaces the body's picture, but the body must remain as the source of size
        // and alpha.
        body->drawn = false;
        middle->size = {size.x, std::max(0.0f, size.y - caps * shrink)};
        middle->node()->localPosition = {0, bottomCapHeight * shrink, 0};
        middle->SetAlpha(body->alpha());
    }
    if (tail) {
        const platform::Vec3 p = tail->node()->localPosition;
        tail->node()->localPosition = {p.x, bottomCapHeight * shrink, p.z};
    }
}
