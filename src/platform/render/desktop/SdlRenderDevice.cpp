/*
 * Turns quads into triangle lists for an SDL_Renderer and manages the textures they sample. A
 * frame runs from BeginFrame through SetClip and Draw to EndFrame, which presents it. Draw picks a
 * radial fan, a rounded outline or a plain rectangle, fills the shared vertex and index buffers
 * through AddVertex, and submits them at once, so nothing is batched between quads. Textures are
 * known outside by slot number plus one, which leaves 0 to mean no texture. A kept frame is copied
 * in EndFrame before presenting, and ReadPixels later serves that copy.
 */
#include "platform/render/desktop/SdlRenderDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {
namespace {
constexpr float kPi = 3.14159265358979f;
constexpr int kCornerSegments = 6;
// Draw hands its own Vertex array to SDL through a cast. Vertex must keep SDL_Vertex's order:
// position (8 bytes), colour (4), texture coordinates (8), 20 in all.
static_assert(sizeof(SDL_Vertex) == 20, "vertex layout");
}  // namespace

SdlRenderDevice::SdlRenderDevice(SDL_Renderer* renderer) : renderer_(renderer) {
    // SDL uses this blend mode for geometry without a texture; textured geometry takes the mode
    // set on the texture in Upload.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SdlRenderDevice::~SdlRenderDevice() {
    // Textures go before the renderer: SDL_DestroyRenderer frees the textures that belong to it,
    // so their pointers would dangle afterwards.
    for (SDL_Texture* t : textures_)
        if (t) SDL_DestroyTexture(t);
    if (renderer_) SDL_DestroyRenderer(renderer_);
}

int SdlRenderDevice::width() const {
    int w = 0, h = 0;
    // Asked afresh on each call, so the result follows window resizes. It is in output pixels, not
    // window units.
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int SdlRenderDevice::height() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

void SdlRenderDevice::BeginFrame(Color c) {
    // A clip set during the last frame would otherwise carry over into this one.
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(Clamp01(c.r) * 255 + 0.5f),
                           static_cast<Uint8>(Clamp01(c.g) * 255 + 0.5f),
                           static_cast<Uint8>(Clamp01(c.b) * 255 + 0.5f), 255);
    SDL_RenderClear(renderer_);
}

void SdlRenderDevice::SetClip(const std::optional<IntRect>& clip) {
    if (!clip) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    // SDL treats an empty clip as none: clip to a pixel off screen instead.
    SDL_Rect r{clip->x, clip->y, std::max(clip->width, 0), std::max(clip->height, 0)};
    if (r.w == 0 || r.h == 0) r = {-2, -2, 1, 1};
    SDL_RenderSetClipRect(renderer_, &r);
}

void SdlRenderDevice::EndFrame() {
    // After Present the back buffer's content is undefined: keep a copy when asked for one.
    if (captureNextFrame) {
        // Cleared here so that one request copies one frame; reading back pixels is slow.
        captureNextFrame = false;
        ReadBackBuffer(lastFrame_);
    }
    SDL_RenderPresent(renderer_);
}

void SdlRenderDevice::AddVertex(const Quad& q, float lx, float ly) {
    const Vec2 p = q.transform.Apply({lx, ly});
    Vertex v;
    v.x = p.x;
    v.y = p.y;
    v.r = static_cast<uint8_t>(Clamp01(q.color.r) * 255 + 0.5f);
    v.g = static_cast<uint8_t>(Clamp01(q.color.g) * 255 + 0.5f);
    v.b = static_cast<uint8_t>(Clamp01(q.color.b) * 255 + 0.5f);
    v.a = static_cast<uint8_t>(Clamp01(q.color.a) * 255 + 0.5f);
    v.u = q.uv.x + lx / q.width * q.uv.width;
    v.v = q.uv.y + ly / q.height * q.uv.height;
    vertices_.push_back(v);
}

void SdlRenderDevice::Draw(const Quad& q) {
    if (q.width <= 0 || q.height <= 0 || q.color.a <= 0) return;
    if (q.radial && q.radial->amount <= 0) return;
    SDL_Texture* tex = nullptr;
    if (q.texture != 0) {
        if (q.texture > textures_.size() || !textures_[q.texture - 1]) return;
        tex = textures_[q.texture - 1];
    }
    vertices_.clear();
    indices_.clear();
    const float w = q.width, h = q.height;
    // An amount of 1 or more is a full turn and falls through to the ordinary shapes below.
    if (q.radial && q.radial->amount < 1) {
        // A fan from the centre through the rectangle's edge, with a vertex at each corner passed so
        // the edges stay straight.
        const float cx = w / 2, cy = h / 2;
        const float sweep = q.radial->amount * 2 * kPi, dir = q.radial->clockwise ? 1.0f : -1.0f;
        // Follows a ray from the centre to the nearer of the vertical and horizontal sides it
        // meets. A ray nearly parallel to a side gets a huge distance in place of a division by
        // almost zero, so the other side wins.
        auto edgePoint = [&](float ang) {
            const float dx = std::cos(ang), dy = std::sin(ang);
            const float tx = std::fabs(dx) > 1e-6f ? cx / std::fabs(dx) : 1e9f;
            const float ty = std::fabs(dy) > 1e-6f ? cy / std::fabs(dy) : 1e9f;
            const float t = std::min(tx, ty);
            AddVertex(q, cx + dx * t, cy + dy * t);
        };
        AddVertex(q, cx, cy);
        // Finds which corners the sweep passes, as offsets from the start angle. For a 100x100
        // quad starting at -pi/2, clockwise, amount 0.25, the sweep is pi/2; the top-right corner
        // lies at offset pi/4 and is kept, the others at 3pi/4, 5pi/4 and 7pi/4 are not. The fan
        // becomes (50,50), (50,0), (100,0), (100,50): two triangles.
        float cornerAngles[4] = {std::atan2(-cy, cx), std::atan2(cy, cx), std::atan2(cy, -cx),
                                 std::atan2(-cy, -cx)};
        float offsets[4];
        int n = 0;
        for (float a : cornerAngles) {
            float off = std::fmod((a - q.radial->start) * dir, 2 * kPi);
            // fmod keeps the sign of its first operand, so negative offsets are moved into 0..2pi.
            if (off < 0) off += 2 * kPi;
            if (off > 0 && off < sweep) {
                // Insertion keeps the four offsets in sweep order.
                int k = n++;
                for (; k > 0 && offsets[k - 1] > off; --k) offsets[k] = offsets[k - 1];
                offsets[k] = off;
            }
        }
        edgePoint(q.radial->start);
        for (int i = 0; i < n; ++i) edgePoint(q.radial->start + dir * offsets[i]);
        edgePoint(q.radial->start + dir * sweep);
        for (int i = 1; i + 1 < static_cast<int>(vertices_.size()); ++i) {
            indices_.push_back(0);
            indices_.push_back(i);
            indices_.push_back(i + 1);
        }
    } else if (q.cornerRadius > 0) {
        // Limited to half the shorter side so the corner arcs can't overlap: radius 30 on a 100x40
        // quad becomes 20.
        const float r = std::min(q.cornerRadius, std::min(w, h) / 2);
        AddVertex(q, w / 2, h / 2);
        // Angles turn from +x through +y (down in quad space): bottom-right corner first.
        const float cxs[4] = {w - r, r, r, w - r}, cys[4] = {h - r, h - r, r, r};
        for (int c = 0; c < 4; ++c)
            for (int s = 0; s <= kCornerSegments; ++s) {
                const float a = (c * 90.0f + s * 90.0f / kCornerSegments) * kPi / 180.0f;
                AddVertex(q, cxs[c] + r * std::cos(a), cys[c] + r * std::sin(a));
            }
        // Four corners of seven points make 28 ring vertices after the centre. The modulo closes
        // the ring: the last triangle is 0, 28, 1. The straight sides come from joining one
        // corner's last point to the next corner's first.
        const int ring = static_cast<int>(vertices_.size()) - 1;
        for (int i = 0; i < ring; ++i) {
            indices_.push_back(0);
            indices_.push_back(1 + i);
            indices_.push_back(1 + (i + 1) % ring);
        }
    } else {
        AddVertex(q, 0, 0);
        AddVertex(q, w, 0);
        AddVertex(q, w, h);
        AddVertex(q, 0, h);
        indices_ = {0, 1, 2, 0, 2, 3};
    }
    SDL_RenderGeometry(renderer_, tex, reinterpret_cast<const SDL_Vertex*>(vertices_.data()),
                       static_cast<int>(vertices_.size()), indices_.data(),
                       static_cast<int>(indices_.size()));
}

SDL_Texture* SdlRenderDevice::Upload(const Bitmap& b) {
    SDL_Texture* t =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, b.width, b.height);
    if (!t) return nullptr;
    SDL_UpdateTexture(t, nullptr, b.pixels.data(), b.width * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

TextureHandle SdlRenderDevice::CreateTexture(const Bitmap& b) {
    if (b.empty()) return 0;
    SDL_Texture* t = Upload(b);
    if (!t) return 0;
    // Freed slots are reused before the vector grows, so a destroyed handle's number may later
    // name a different texture.
    for (size_t i = 0; i < textures_.size(); ++i)
        if (!textures_[i]) {
            textures_[i] = t;
            return static_cast<TextureHandle>(i + 1);
        }
    textures_.push_back(t);
    return static_cast<TextureHandle>(textures_.size());
}

void SdlRenderDevice::UpdateTexture(TextureHandle h, const Bitmap& b) {
    if (h == 0 || h > textures_.size() || !textures_[h - 1] || b.empty()) return;
    SDL_Texture*& t = textures_[h - 1];
    int w = 0, hh = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &w, &hh);
    if (w == b.width && hh == b.height) {
        SDL_UpdateTexture(t, nullptr, b.pixels.data(), b.width * 4);
        return;
    }
    // A new size needs a new texture. The old one goes only once the new one exists, so a failed
    // upload leaves the handle drawing its previous image.
    if (SDL_Texture* fresh = Upload(b)) {
        SDL_DestroyTexture(t);
        t = fresh;
    }
}

void SdlRenderDevice::DestroyTexture(TextureHandle h) {
    if (h == 0 || h > textures_.size() || !textures_[h - 1]) return;
    SDL_DestroyTexture(textures_[h - 1]);
    textures_[h - 1] = nullptr;
}

bool SdlRenderDevice::ReadPixels(Bitmap& out) {
    if (lastFrame_.empty()) return false;
    out = lastFrame_;
    return true;
}

bool SdlRenderDevice::ReadBackBuffer(Bitmap& out) {
    const int w = width(), h = height();
    out.Resize(w, h);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out.pixels.data(), w * 4) != 0)
        return false;
    // Forces the copy opaque, whatever alpha the renderer left in its target.
    for (int i = 0; i < w * h; ++i) out.pixels[static_cast<size_t>(i) * 4 + 3] = 255;
    return true;
}

}  // namespace platform
