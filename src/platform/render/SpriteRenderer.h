#pragma once
// Draws a sprite, or a plain or rounded rectangle, in the world. `size` is in world units (a sprite
// without a size uses its pixels / pixelsPerUnit). The pivot is the point of the rectangle that sits
// on the node's position: (0.5, 0.5) centre, (0.5, 0) bottom centre (tiles stand on their row).
// Drawn by sortingOrder, then scene order.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Affine2.h"
#include "platform/render/RenderDevice.h"

namespace platform {

class Material;
class Sprite;
class Node;

class SpriteRenderer : public Component {
public:
    enum class Shape { Sprite, Rectangle, RoundedRectangle };

    std::shared_ptr<Sprite> sprite;
    // Optional; see Material for the shaders drawn.
    std::shared_ptr<Material> sharedMaterial;
    Shape shape = Shape::Sprite;  // Sprite with no sprite draws a rectangle
    Vec2 size{0, 0};
    Vec2 pivot{0.5f, 0.5f};
    float cornerRadius = 0.1f;  // world units, for RoundedRectangle
    int sortingOrder = 0;
    bool flipX = false, flipY = false;
    // Takes part in pointer hit tests (when a node above it handles pointer events).
    bool raycastTarget = true;
    // Keeps its size and hit area but draws nothing (other renderers draw its look in parts).
    bool drawn = true;

    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    float alpha() const { return color_.a; }
    void SetAlpha(float a) { color_.a = a; }

    // The drawn size in world units before the node's scale.
    Vec2 DrawSize() const;
    // The quad in world space: local [0,w]x[0,h] with (0,0) at the top-left.
    Affine2 WorldQuadTransform() const;
    // Whether a world point lies on the drawn rectangle.
    bool ContainsWorldPoint(Vec2 world) const;

    void Draw(RenderDevice& device, const Affine2& worldToScreen);

    // Every active, enabled renderer outside canvases, in drawing order (sortingOrder, then scene).
    static void CollectSorted(Node* root, std::vector<SpriteRenderer*>& out);

private:
    Color color_ = Color::white();
};

}  // namespace platform
