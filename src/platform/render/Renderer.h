#pragma once
// Draws the scene once per frame (the engine's Render step): the main camera's world, sprites by
// sorting order then scene order, then each canvas by its sorting order. Lists are kept between
// frames, so a warm frame allocates nothing.
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/UiWalker.h"

namespace platform {

class RenderDevice;
class SpriteRenderer;
class Canvas;

class Renderer : public EngineSystem, private UiWalker {
public:
    // The device to draw on, or null to draw nothing (the Screen size follows the device).
    void SetDevice(RenderDevice* device) { device_ = device; }
    RenderDevice* device() const { return device_; }
    Color clearColor{0, 0, 0, 1};  // with no camera

    void Render() override;
    // Draws one frame now (tests and screenshots outside the frame loop).
    void DrawFrame(Node* root);

    // Every active canvas under `root`, in drawing order.
    static void CollectCanvases(Node* root, std::vector<Canvas*>& out);

private:
    void Visit(const UiElement& element) override;

    RenderDevice* device_ = nullptr;
    std::vector<SpriteRenderer*> sprites_;
    std::vector<Canvas*> canvases_;
    std::optional<IntRect> clip_;
};

}  // namespace platform
