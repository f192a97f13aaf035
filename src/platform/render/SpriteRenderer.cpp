/*
 * Gathers the sprite renderers of a node tree in drawing order and turns them into quads for the
 * device. DrawSize and WorldQuadTransform define the rectangle, and both Draw and
 * ContainsWorldPoint build on them, so the picture and its hit area stay together when either
 * changes.
 */
#include "platform/render/SpriteRenderer.h"

#include <algorithm>

#include "platform/core/Node.h"
#include "platform/render/Canvas.h"
#include "platform/render/Material.h"
#include "platform/render/Sprite.h"

namespace platform {
namespace {
void Collect(Node* n, std::vector<SpriteRenderer*>& out) {
    if (!n->activeSelf()) return;
    for (const auto& c : n->components()) {
        if (c->destroyed() || !c->enabled()) continue;
        if (dynamic_cast<Canvas*>(c.get())) return;  // drawn by the canvas
        if (auto* s = dynamic_cast<SpriteRenderer*>(c.get())) out.push_back(s);
    }
    for (size_t i = 0; i < n->childCount(); ++i) Collect(n->GetChild(i), out);
}
}  // namespace

void SpriteRenderer::CollectSorted(Node* root, std::vector<SpriteRenderer*>& out) {
    out.clear();
    if (root) Collect(root, out);
    // Collect appends in scene order, and a stable sort keeps that order among equal sortingOrder
    // values.
    std::stable_sort(out.begin(), out.end(), [](const SpriteRenderer* a, const SpriteRenderer* b) {
        return a->sortingOrder < b->sortingOrder;
    });
}

Vec2 SpriteRenderer::DrawSize() const {
    // One non-zero component is enough for size to be used as it stands.
    if (size.x != 0 || size.y != 0) return size;
    if (sprite && sprite->pixelsPerUnit > 0)
        return {sprite->pixelWidth() / sprite->pixelsPerUnit, sprite->pixelHeight() / sprite->pixelsPerUnit};
    return {1, 1};
}

// The rightmost transform applies first. With size (2, 1) and pivot (0.5, 0), local (0, 0) lands
// at (-1, 1) and (2, 1) at (1, 0) before the node's scale, rotation and position.
Affine2 SpriteRenderer::WorldQuadTransform() const {
    const Vec2 s = DrawSize();
    const Node* n = node();
    const Vec3 p = n->position();
    const Vec3 sc = n->lossyScale();
    const Affine2 world =
        Affine2::Translate(p.x, p.y) * Affine2::Rotate(n->rotation()) * Affine2::Scale(sc.x, sc.y);
    // Local quad space has y down from the top-left corner; flips mirror it about the centre.
    Affine2 local = Affine2::Translate(-pivot.x * s.x, (1 - pivot.y) * s.y) * Affine2::Scale(1, -1);
    // Maps x to width - x, so the corners swap but the covered rectangle stays the same.
    if (flipX) local = local * Affine2{-1, 0, 0, 1, s.x, 0};
    if (flipY) local = local * Affine2{1, 0, 0, -1, 0, s.y};
    return world * local;
}

// Tests the full rectangle, whatever drawn, the corner radius or the arc say. A collapsed
// transform has no inverse and contains no point.
bool SpriteRenderer::ContainsWorldPoint(Vec2 world) const {
    const Vec2 s = DrawSize();
    const Affine2 m = WorldQuadTransform();
    if (m.Determinant() == 0) return false;
    const Vec2 l = m.Inverse().Apply(world);
    return l.x >= 0 && l.x <= s.x && l.y >= 0 && l.y <= s.y;
}

void SpriteRenderer::Draw(RenderDevice& device, const Affine2& worldToScreen) {
    if (!drawn) return;
    const Vec2 s = DrawSize();
    Quad q;
    q.transform = worldToScreen * WorldQuadTransform();
    q.width = s.x;
    q.height = s.y;
    q.color = color_;
    if (shape == Shape::Sprite && sprite && !sprite->bitmap.empty()) {
        q.texture = sprite->Texture(device);
        q.uv = sprite->uv();
    } else if (shape == Shape::RoundedRectangle) {
        q.cornerRadius = cornerRadius;
    }
    if (sharedMaterial && sharedMaterial->shader == Material::kArcShader) {
        // The arc is in degrees: 90 becomes a fill of 0.25, and values above 360 count as a full
        // turn. Zero, negative or NaN draws nothing.
        const float arc = sharedMaterial->GetFloat("_Arc2");
        if (!(arc > 0)) return;
        // Quad space has y down: the top is at -90 degrees, and increasing angles turn clockwise.
        q.radial = RadialFill{std::min(arc, 360.0f) / 360.0f, -1.57079633f, true};
    }
    device.Draw(q);
}

}  // namespace platform
