#pragma once
// Draws into memory with the CPU: the headless back end for tests, screenshots and servers without a
// display. Deterministic: the same frame gives the same bytes on every machine.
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
    const Bitmap& frame() const { return frame_; }

private:
    const Bitmap* TextureOf(TextureHandle h) const;
    void FillSpan(uint8_t* dst, int count, const uint8_t rgb[3], unsigned alpha);

    Bitmap frame_;
    IntRect clip_;
    std::vector<Bitmap> textures_;  // handle - 1
    std::vector<bool> used_;
    std::vector<TextureHandle> free_;
};

}  // namespace platform
