/*
 * Goes through a canvas's nodes depth first, deriving each element's state from its parent's and
 * passing it to Visit before the children. Every node works on its own copy, so a change of
 * transform, opacity or clip reaches its descendants but not its siblings. QuadFor and Contains
 * then turn that state into something to draw or to hit.
 */
#include "platform/render/UiWalker.h"

#include <cmath>

#include "platform/core/Node.h"
#include "platform/render/Canvas.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/RectMask.h"
#include "platform/render/RectTransform.h"

namespace platform {

Quad UiElement::QuadFor(const Rect& r) const {
    Quad q;
    // The flip makes quad y run downwards. For r = {-50, -10, 100, 20}, quad (0,0) lands on (-50,
    // 10) and (100,20) on (50, -10).
    q.transform = toScreen * Affine2::Translate(r.x, r.y + r.height) * Affine2::Scale(1, -1);
    q.width = r.width;
    q.height = r.height;
    return q;
}

bool UiElement::Contains(Vec2 screen) const {
    if (clip) {
        const IntRect& c = *clip;
        if (screen.x < c.x || screen.x >= c.x + c.width || screen.y < c.y || screen.y >= c.y + c.height)
            return false;
    }
    // An element scaled to zero has no inverse transform and covers nothing.
    if (toScreen.Determinant() == 0) return false;
    return rect.Contains(toScreen.Inverse().Apply(screen));
}

void UiWalker::Walk(Canvas& canvas, int w, int h) {
    Node* n = canvas.node();
    if (!n || !n->activeInHierarchy()) return;
    UiElement root;
    root.node = n;
    root.canvas = &canvas;
    root.canvasScale = canvas.Scale(w, h);
    root.toScreen = canvas.CanvasToScreen(w, h);
    const Vec2 size = canvas.Size(w, h);
    root.rect = {0, 0, size.x, size.y};
    WalkNode(n, root, true);
}

void UiWalker::WalkNode(Node* n, const UiElement& parent, bool isRoot) {
    if (!n->activeSelf()) return;
    UiElement e = parent;
    e.node = n;
    if (!isRoot) {
        RectTransform* rt = n->GetComponent<RectTransform>();
        const Rect r = rt ? rt->RectIn(parent.rect) : parent.rect;
        const Vec2 pv = rt ? rt->pivot : Vec2{0.5f, 0.5f};
        // The pivot in the parent's space: r = {300, 250, 200, 100} with a centred pivot and no
        // local offset gives (400, 300), and e.rect becomes {-100, -50, 200, 100}.
        const Vec2 pivotPos{r.x + pv.x * r.width + n->localPosition.x,
                            r.y + pv.y * r.height + n->localPosition.y};
        e.toScreen = parent.toScreen * Affine2::Translate(pivotPos.x, pivotPos.y) *
                     Affine2::Rotate(n->localRotation) * Affine2::Scale(n->localScale.x, n->localScale.y);
        e.rect = {-pv.x * r.width, -pv.y * r.height, r.width, r.height};
        if (rt) rt->rect_ = e.rect;
    }
    if (auto* g = n->GetComponent<CanvasGroup>(); g && g->enabled()) {
        // Nested groups multiply, so 0.5 inside 0.5 gives 0.25; ignoring the parents starts again
        // from this group's own values.
        if (g->ignoreParentGroups) {
            e.alpha = g->alpha();
            e.blocksRaycasts = g->blocksRaycasts;
        } else {
            e.alpha *= g->alpha();
            e.blocksRaycasts = e.blocksRaycasts && g->blocksRaycasts;
        }
    }
    // The clip is an upright box around the four transformed corners, so a rotated mask clips to
    // its bounding box. It is set before Visit and so applies to the mask's own element too.
    if (auto* m = n->GetComponent<RectMask>(); m && m->enabled()) {
        const Quad q = e.QuadFor(e.rect);
        const Vec2 c[4] = {q.transform.Apply({0, 0}), q.transform.Apply({q.width, 0}),
                           q.transform.Apply({0, q.height}), q.transform.Apply({q.width, q.height})};
        float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
        for (const Vec2& p : c) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        // Edges are rounded, not the size, so masks that share an edge leave no gap: 10.4 to 20.6
        // becomes 10 to 21, width 11.
        const int ix0 = static_cast<int>(std::lround(x0)), iy0 = static_cast<int>(std::lround(y0));
        IntRect box{ix0, iy0, static_cast<int>(std::lround(x1)) - ix0,
                    static_cast<int>(std::lround(y1)) - iy0};
        e.clip = e.clip ? e.clip->Intersect(box) : box;
    }
    Visit(e);
    for (size_t i = 0; i < n->childCount(); ++i) WalkNode(n->GetChild(i), e, false);
}

}  // namespace platform
