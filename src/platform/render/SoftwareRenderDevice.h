#pragma once
// Draws into memory with the CPU: the headless back end for tests, screenshots and servers without a
// display. Deterministic: the same frame gives the same bytes on every machine.
//
// A frame is recorded and only rasterised when its pixels are asked for: most headless frames are
// never looked at, and drawing them cost the booted game's runs most of their time.
#include <memory>
#include <vector>

#include "platform/render/RenderDevice.h"

namespace platform {

class SoftwareRenderDevice : public RenderDevice {
public:
    SoftwareRenderDevice(int width, int height);

    int width() const override { return frame_.width; }
    int height() const override { return frame_.height; }
    void Resize(int width, int height);

    void BeginFrame(Color clear) override;
    void Draw(const Quad& quad) override;
    void SetClip(const std::optional<IntRect>& clip) override;
    void EndFrame() override;

    TextureHandle CreateTexture(const Bitmap& bitmap) override;
    void UpdateTexture(TextureHandle texture, const Bitmap& bitmap) override;
    void DestroyTexture(TextureHandle texture) override;

    bool ReadPixels(Bitmap& out) override;
    // The frame being drawn (also the last one once EndFrame ran).
    const Bitmap& frame() const;

private:
    // A texture changed or freed after a draw keeps its old pixels for that draw.
    using Texture = std::shared_ptr<const Bitmap>;
    struct Op {
        Quad quad;
        IntRect clip;
        Texture texture;
    };
    const Texture* TextureOf(TextureHandle h) const;
    void Rasterise() const;  // the ops not drawn yet
    void DrawNow(const Op& op) const;
    static void FillSpan(uint8_t* dst, int count, const uint8_t rgb[3], unsigned alpha);

    // Rasterising on demand changes no frame's content, so a const reader may do it.
    mutable Bitmap frame_;
    mutable std::optional<Color> clear_;  // set until the frame is cleared
    mutable size_t drawn_ = 0;            // ops already on frame_
    IntRect clip_;
    std::vector<Op> ops_;
    std::vector<Texture> textures_;  // handle - 1; null when free
    std::vector<TextureHandle> free_;
};

}  // namespace platform
