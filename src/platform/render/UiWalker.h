#pragma once
// Walks a canvas's tree in drawing order, working out each element's placement, opacity, input
// state and clip. Drawing and hit testing both walk with it, so what is hit is what is seen.
#include <optional>

#include "platform/core/Math.h"
#include "platform/render/Affine2.h"
#include "platform/render/RenderDevice.h"

namespace platform {

class Node;
class Canvas;
class RectTransform;

struct UiElement {
    Node* node = nullptr;
    Canvas* canvas = nullptr;
    Affine2 toScreen;  // element space (canvas units, y up, pivot at the origin) to screen pixels
    Rect rect;         // the element's rectangle in element space
    float alpha = 1;
    bool blocksRaycasts = true;
    std::optional<IntRect> clip;  // screen pixels
    float canvasScale = 1;        // screen pixels per canvas unit

    // The quad covering `r` (element space), its (0,0) at r's top-left.
    Quad QuadFor(const Rect& r) const;
    bool Contains(Vec2 screen) const;
};

class UiWalker {
public:
    virtual ~UiWalker() = default;
    void Walk(Canvas& canvas, int screenWidth, int screenHeight);

protected:
    // Called for each active node under the canvas (the canvas's own node first).
    virtual void Visit(const UiElement& element) = 0;

private:
    void WalkNode(Node* node, const UiElement& parent, bool isRoot);
};

}  // namespace platform
