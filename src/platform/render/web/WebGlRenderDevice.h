#pragma once
// Draws through WebGL (GLES2) on the page's canvas. Quads are batched by texture: each vertex
// carries its quad's local position, size, corner radius and pie fill, and the fragment shader
// cuts rounded corners and radial fills the way the software device does.
#include <vector>

#include "platform/render/RenderDevice.h"

namespace platform {

class WebGlRenderDevice : public RenderDevice {
public:
    // Needs a current WebGL context.
    WebGlRenderDevice();
    ~WebGlRenderDevice() override;

    int width() const override { return width_; }
    int height() const override { return height_; }
    // The drawing buffer's size in device pixels, set by the window on resize.
    void SetSize(int width, int height);

    void BeginFrame(Color clear) override;
    void Draw(const Quad& quad) override;
    void SetClip(const std::optional<IntRect>& clip) override;
    void EndFrame() override;

    TextureHandle CreateTexture(const Bitmap& bitmap) override;
    void UpdateTexture(TextureHandle texture, const Bitmap& bitmap) override;
    void DestroyTexture(TextureHandle texture) override;

    bool ReadPixels(Bitmap& out) override;

    int drawCallsLastFrame() const { return drawCallsLastFrame_; }
    int quadsLastFrame() const { return quadsLastFrame_; }
    // Pixels the last frame's quads covered, over the frame's own: the overdraw a slow GPU pays for.
    float overdrawLastFrame() const { return overdrawLastFrame_; }

private:
    void Flush();
    static unsigned MakeProgram(const char* fragment, int& viewportUniform);

    int width_ = 1, height_ = 1;
    unsigned program_ = 0, plainProgram_ = 0, buffer_ = 0, white_ = 0;
    int uViewport_ = -1, uPlainViewport_ = -1;
    bool batchShaped_ = false;        // the batch uses the rounded-corner and pie-fill shader
    std::vector<unsigned> textures_;  // handle - 1 -> GL name, 0 when free
    std::vector<float> vertices_;
    unsigned batchTexture_ = 0;
    int drawCalls_ = 0, drawCallsLastFrame_ = 0;
    int quads_ = 0, quadsLastFrame_ = 0;
    double area_ = 0;
    float overdrawLastFrame_ = 0;
};

}  // namespace platform
