#pragma once
// Draws through an SDL_Renderer (GPU when there is one, SDL's software renderer otherwise). Every
// quad becomes triangles (SDL_RenderGeometry), so rotation, rounded corners and radial fills need
// no special textures.
#include <vector>

#include "platform/render/RenderDevice.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

namespace platform {

class SdlRenderDevice : public RenderDevice {
public:
    // Takes the renderer over (destroys it with the device).
    explicit SdlRenderDevice(SDL_Renderer* renderer);
    ~SdlRenderDevice() override;

    int width() const override;
    int height() const override;
    void BeginFrame(Color clear) override;
    void Draw(const Quad& quad) override;
    void SetClip(const std::optional<IntRect>& clip) override;
    void EndFrame() override;
    TextureHandle CreateTexture(const Bitmap& bitmap) override;
    void UpdateTexture(TextureHandle texture, const Bitmap& bitmap) override;
    void DestroyTexture(TextureHandle texture) override;
    // The last frame drawn with captureNextFrame set.
    bool ReadPixels(Bitmap& out) override;
    void KeepNextFrame() override { captureNextFrame = true; }
    bool captureNextFrame = false;

    SDL_Renderer* renderer() const { return renderer_; }

private:
    bool ReadBackBuffer(Bitmap& out);
    SDL_Texture* Upload(const Bitmap& bitmap);
    void AddVertex(const Quad& q, float lx, float ly);

    SDL_Renderer* renderer_;
    std::vector<SDL_Texture*> textures_;  // handle - 1; null when free
    struct Vertex {
        float x, y;
        uint8_t r, g, b, a;
        float u, v;
    };
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
    Bitmap lastFrame_;
};

}  // namespace platform
