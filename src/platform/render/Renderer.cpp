/*
 * Turns a node tree into one frame on the render device. DrawFrame publishes the device size to
 * Screen, draws the sorted sprites through the camera, then hands the canvases in order to the
 * inherited walker, which calls back into Visit with UI elements. clip_ mirrors the clip last sent
 * to the device, so the two have to change together.
 */
#include "platform/render/Renderer.h"

#include <algorithm>

#include "platform/core/Node.h"
#include "platform/render/Camera.h"
#include "platform/render/Canvas.h"
#include "platform/render/Graphic.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/Screen.h"
#include "platform/render/SpriteRenderer.h"

namespace platform {
namespace {
void CollectCanvasesIn(Node* n, std::vector<Canvas*>& out) {
    if (!n->activeSelf()) return;
    // A disabled or destroyed canvas does not end the search: the node's children are still looked
    // through for other canvases.
    for (const auto& c : n->components())
        if (auto* cv = dynamic_cast<Canvas*>(c.get()); cv && cv->enabled() && !cv->destroyed()) {
            out.push_back(cv);
            return;  // a canvas inside a canvas is part of it
        }
    for (size_t i = 0; i < n->childCount(); ++i) CollectCanvasesIn(n->GetChild(i), out);
}
}  // namespace

void Renderer::CollectCanvases(Node* root, std::vector<Canvas*>& out) {
    out.clear();
    if (root) CollectCanvasesIn(root, out);
    // Stable, in place: std::stable_sort takes a heap buffer on every call, and this runs each frame.
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && out[j]->sortingOrder < out[j - 1]->sortingOrder; --j)
            std::swap(out[j], out[j - 1]);
}

void Renderer::Render() {
    if (Engine* e = Engine::Current()) DrawFrame(e->root());
}

void Renderer::DrawFrame(Node* root) {
    if (!device_) return;
    Screen::width = device_->width();
    Screen::height = device_->height();
    // Without a camera the sprites are skipped, but canvases are still drawn, over clearColor.
    Camera* cam = Camera::main();
    device_->BeginFrame(cam ? cam->backgroundColor : clearColor);
    if (cam) {
        const Affine2 worldToScreen = cam->WorldToScreen();
        SpriteRenderer::CollectSorted(root, sprites_);
        for (SpriteRenderer* s : sprites_) s->Draw(*device_, worldToScreen);
    }
    CollectCanvases(root, canvases_);
    for (Canvas* c : canvases_) {
        // Reset on both sides, or Visit would compare this canvas's first element with the clip
        // left by the previous canvas.
        clip_.reset();
        device_->SetClip(clip_);
        Walk(*c, device_->width(), device_->height());
    }
    if (clip_) device_->SetClip(std::nullopt);
    clip_.reset();
    device_->EndFrame();
}

void Renderer::Visit(const UiElement& e) {
    if (e.alpha <= 0) return;
    for (const auto& c : e.node->components()) {
        auto* g = dynamic_cast<Graphic*>(c.get());
        if (!g || !g->enabled() || g->destroyed()) continue;
        if (e.clip != clip_) {
            clip_ = e.clip;
            device_->SetClip(clip_);
        }
        g->DrawUi(*device_, e);
    }
}

}  // namespace platform
