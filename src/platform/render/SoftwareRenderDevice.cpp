/*
 * Records quads during a frame and turns them into pixels when someone reads the frame. Draw
 * filters out quads that cannot show and stores the rest with the clip and texture of that moment.
 * frame() and ReadPixels go through Rasterise, which applies the pending clear once and then draws
 * the ops from drawn_ onwards. BeginFrame and Resize discard the recording, so a frame has to be
 * read before the next one begins.
 */
#include "platform/render/SoftwareRenderDevice.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {
constexpr float kTwoPi = 6.28318530717958f;

// Rounds to nearest: 0.5 gives 127.5, which becomes 128.
inline uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); }

// Source-over with straight alpha; adding 127 makes the division round to nearest. Blending 255
// over 0 at alpha 128 gives (32640 + 127) / 255 = 128. The alpha must not exceed 255, or 255 - a
// wraps around. The destination's own alpha byte is left alone.
inline void BlendPixel(uint8_t* d, unsigned r, unsigned g, unsigned b, unsigned a) {
    const unsigned ia = 255 - a;
    d[0] = static_cast<uint8_t>((r * a + d[0] * ia + 127) / 255);
    d[1] = static_cast<uint8_t>((g * a + d[1] * ia + 127) / 255);
    d[2] = static_cast<uint8_t>((b * a + d[2] * ia + 127) / 255);
}

// Texel with edge clamping, straight alpha.
inline const uint8_t* Texel(const Bitmap& t, int x, int y) {
    x = std::clamp(x, 0, t.width - 1);
    y = std::clamp(y, 0, t.height - 1);
    return t.At(x, y);
}

// Bilinear sample at texel coordinates (centre of texel i is i + 0.5), colour premultiplied by alpha
// while filtering so transparent texels do not bleed their colour.
inline void SampleBilinear(const Bitmap& t, float u, float v, float out[4]) {
    // Moves texel centres onto whole numbers. u = 1.0 gives fx = 0.5, an even mix of texels 0 and
    // 1; u = 0.2 gives fx = -0.3, where floor yields -1 and Texel clamps it to the edge.
    const float fx = u - 0.5f, fy = v - 0.5f;
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const float ax = fx - x0, ay = fy - y0;
    const uint8_t* p[4] = {Texel(t, x0, y0), Texel(t, x0 + 1, y0), Texel(t, x0, y0 + 1),
                           Texel(t, x0 + 1, y0 + 1)};
    const float w[4] = {(1 - ax) * (1 - ay), ax * (1 - ay), (1 - ax) * ay, ax * ay};
    float r = 0, g = 0, b = 0, a = 0;
    for (int i = 0; i < 4; ++i) {
        const float pa = p[i][3] * w[i];
        r += p[i][0] * pa;
        g += p[i][1] * pa;
        b += p[i][2] * pa;
        a += pa;
    }
    // Dividing by the summed alpha undoes the premultiplication. Half opaque red and half
    // transparent gives r = 32512.5 and a = 127.5, so red stays 255 while alpha halves. With no
    // alpha there is nothing to divide by.
    if (a > 0) {
        out[0] = r / a;
        out[1] = g / a;
        out[2] = b / a;
    } else {
        out[0] = out[1] = out[2] = 0;
    }
    out[3] = a;
}
}  // namespace

SoftwareRenderDevice::SoftwareRenderDevice(int width, int height) { Resize(width, height); }

// Keeps at least one pixel each way. Recorded ops are dropped because their clips were cut to the
// old frame size.
void SoftwareRenderDevice::Resize(int width, int height) {
    frame_.Resize(std::max(1, width), std::max(1, height));
    clip_ = {0, 0, frame_.width, frame_.height};
    ops_.clear();
    drawn_ = 0;
}

// Ops of the last frame that were not read are thrown away here without being rasterised.
void SoftwareRenderDevice::BeginFrame(Color clear) {
    clear_ = clear;
    ops_.clear();
    drawn_ = 0;
    clip_ = {0, 0, frame_.width, frame_.height};
}

// Nothing to finish: the ops stay recorded and can be rasterised until the next BeginFrame or
// Resize.
void SoftwareRenderDevice::EndFrame() {}

void SoftwareRenderDevice::SetClip(const std::optional<IntRect>& clip) {
    const IntRect full{0, 0, frame_.width, frame_.height};
    // Cutting the clip to the frame is what keeps DrawNow's writes inside the pixel buffer, since
    // it does no other bounds check against the frame.
    clip_ = clip ? clip->Intersect(full) : full;
}

void SoftwareRenderDevice::Rasterise() const {
    if (clear_) {
        const uint8_t c[4] = {ToByte(clear_->r), ToByte(clear_->g), ToByte(clear_->b), 255};
        uint8_t* p = frame_.pixels.data();
        const size_t n = static_cast<size_t>(frame_.width) * frame_.height;
        for (size_t i = 0; i < n; ++i, p += 4) std::copy(c, c + 4, p);
        // Once applied the clear must go, or a second read in the same frame would wipe the ops
        // already drawn.
        clear_.reset();
    }
    // drawn_ carries on from the last read, so reading in the middle of a frame and again later
    // blends each op once.
    for (; drawn_ < ops_.size(); ++drawn_) DrawNow(ops_[drawn_]);
}

const Bitmap& SoftwareRenderDevice::frame() const {
    Rasterise();
    return frame_;
}

void SoftwareRenderDevice::FillSpan(uint8_t* dst, int count, const uint8_t rgb[3], unsigned alpha) {
    // Opaque spans copy the colour without reading the destination. The fourth byte keeps the 255
    // written by the clear.
    if (alpha >= 255) {
        for (int i = 0; i < count; ++i, dst += 4) {
            dst[0] = rgb[0];
            dst[1] = rgb[1];
            dst[2] = rgb[2];
        }
        return;
    }
    for (int i = 0; i < count; ++i, dst += 4) BlendPixel(dst, rgb[0], rgb[1], rgb[2], alpha);
}

void SoftwareRenderDevice::Draw(const Quad& q) {
    if (q.width <= 0 || q.height <= 0 || q.color.a <= 0 || clip_.empty()) return;
    if (q.radial && q.radial->amount <= 0) return;
    const float det = q.transform.Determinant();
    // DrawNow needs the inverse transform, which a zero or non-finite determinant does not have.
    if (det == 0 || !std::isfinite(det)) return;
    const Texture* texture = TextureOf(q.texture);
    // Handle 0 means a plain coloured quad. An unknown or freed handle drops the quad instead of
    // drawing it untextured.
    if (q.texture != 0 && !texture) return;
    ops_.push_back({q, clip_, texture ? *texture : nullptr});
}

// Works backwards from the screen: for the pixels in the quad's bounding box it finds the matching
// point in the quad's local space, then derives coverage, texture colour and opacity there. Plain
// rectangles take a shorter path.
void SoftwareRenderDevice::DrawNow(const Op& op) const {
    const Quad& q = op.quad;
    const IntRect& clip = op.clip;
    const Bitmap* tex = op.texture.get();
    const float det = q.transform.Determinant();

    // Bounding box of the placed quad, in pixels, cut to the clip.
    const Vec2 c0 = q.transform.Apply({0, 0}), c1 = q.transform.Apply({q.width, 0});
    const Vec2 c2 = q.transform.Apply({0, q.height}), c3 = q.transform.Apply({q.width, q.height});
    const float minX = std::min({c0.x, c1.x, c2.x, c3.x}), maxX = std::max({c0.x, c1.x, c2.x, c3.x});
    const float minY = std::min({c0.y, c1.y, c2.y, c3.y}), maxY = std::max({c0.y, c1.y, c2.y, c3.y});
    // Written as negated comparisons so that NaN corners are rejected too.
    if (!(maxX > minX) || !(maxY > minY)) return;
    // A pixel is covered when its centre is inside.
    const int x0 = std::max(clip.x, static_cast<int>(std::lround(std::max(minX, -1e6f))));
    // Rounding an edge selects pixels by their centre. A quad from 2.3 to 5.6 gives 2 and 6, with
    // the end exclusive, so pixels 2 to 5 are drawn, whose centres run from 2.5 to 5.5.
    const int x1 = std::min(clip.x + clip.width, static_cast<int>(std::lround(std::min(maxX, 1e6f))));
    const int y0 = std::max(clip.y, static_cast<int>(std::lround(std::max(minY, -1e6f))));
    const int y1 = std::min(clip.y + clip.height, static_cast<int>(std::lround(std::min(maxY, 1e6f))));
    if (x1 <= x0 || y1 <= y0) return;

    const float cr = Clamp01(q.color.r) * 255, cg = Clamp01(q.color.g) * 255, cb = Clamp01(q.color.b) * 255;
    const float ca = Clamp01(q.color.a);

    // Plain coloured rectangles are most of a frame: straight spans.
    if (!tex && q.transform.AxisAligned() && q.cornerRadius <= 0 && !(q.radial && q.radial->amount < 1)) {
        const uint8_t rgb[3] = {static_cast<uint8_t>(std::lround(cr)), static_cast<uint8_t>(std::lround(cg)),
                                static_cast<uint8_t>(std::lround(cb))};
        const unsigned alpha = static_cast<unsigned>(std::lround(ca * 255));
        if (alpha == 0) return;
        for (int y = y0; y < y1; ++y) FillSpan(frame_.At(x0, y), x1 - x0, rgb, alpha);
        return;
    }

    const Affine2 inv = q.transform.Inverse();
    // Used for the softness of rounded corners. Scales of 2 and 3 give a determinant of 6 and
    // about 2.45 pixels per unit.
    const float pixelScale = std::sqrt(std::fabs(det));  // pixels per local unit, roughly
    // Capped at half the shorter side, so a 100 by 20 quad with radius 15 gets 10. Beyond that the
    // std::clamp calls below would have a lower bound above the upper one, which is undefined.
    const float radius = std::min(q.cornerRadius, std::min(q.width, q.height) * 0.5f);
    const bool partialRadial = q.radial && q.radial->amount < 1;
    const float sweep = partialRadial ? q.radial->amount * kTwoPi : kTwoPi;

    // Texture lookup: texels per local unit; nearest when drawn one texel to one pixel.
    float su = 0, sv = 0, ou = 0, ov = 0;
    bool nearest = false;
    if (tex) {
        // Half the width of a 64-texel texture over 32 local units gives 0.5 * 64 / 32 = 1 texel
        // per unit.
        su = q.uv.width * tex->width / q.width;
        sv = q.uv.height * tex->height / q.height;
        ou = q.uv.x * tex->width;
        ov = q.uv.y * tex->height;
        // inv.a * su is the texel step per screen pixel. The absolute value lets mirrored quads,
        // with a step of -1, use nearest lookup too.
        nearest = q.transform.AxisAligned() && std::fabs(std::fabs(inv.a * su) - 1) < 1e-3f &&
                  std::fabs(std::fabs(inv.d * sv) - 1) < 1e-3f;
    }

    for (int y = y0; y < y1; ++y) {
        // Sampled at the pixel centre. One step to the right adds the inverse's x column, which
        // saves a full transform per pixel; it sits in the loop header so that the continue
        // statements below still advance it.
        Vec2 l = inv.Apply({x0 + 0.5f, y + 0.5f});
        uint8_t* d = frame_.At(x0, y);
        for (int x = x0; x < x1; ++x, d += 4, l.x += inv.a, l.y += inv.b) {
            // The bounding box of a turned quad contains pixels outside the quad. The far edges
            // are exclusive, so adjoining quads do not both claim a centre on the shared edge.
            if (l.x < 0 || l.x >= q.width || l.y < 0 || l.y >= q.height) continue;
            float cov = 1;
            if (radius > 0) {
                // (nx, ny) is the nearest point of the rectangle inset by the radius, so the
                // distance to it measures how far the pixel reaches into the rounded border.
                const float nx = std::clamp(l.x, radius, q.width - radius);
                const float ny = std::clamp(l.y, radius, q.height - radius);
                const float dx = l.x - nx, dy = l.y - ny;
                if (dx != 0 || dy != 0) {
                    const float dist = std::sqrt(dx * dx + dy * dy);
                    // A one-pixel ramp centred on the edge: with radius 10 and scale 1, distance
                    // 9.5 gives 1, 10 gives 0.5 and 10.5 gives 0.
                    cov = std::clamp((radius - dist) * pixelScale + 0.5f, 0.0f, 1.0f);
                    if (cov <= 0) continue;
                }
            }
            if (partialRadial) {
                const float ang = std::atan2(l.y - q.height * 0.5f, l.x - q.width * 0.5f);
                float diff = q.radial->clockwise ? ang - q.radial->start : q.radial->start - ang;
                // fmod keeps the sign, so negative differences are moved up by a full turn.
                // Clockwise from -90 degrees, a pixel at 0 degrees is 90 into the sweep and needs
                // an amount of 0.25; one at 180 is 270 in and needs 0.75.
                diff = std::fmod(diff, kTwoPi);
                if (diff < 0) diff += kTwoPi;
                if (diff > sweep) continue;
            }
            float r = cr, g = cg, b = cb, a = ca * cov;
            if (tex) {
                const float u = ou + l.x * su, v = ov + l.y * sv;
                if (nearest) {
                    // Truncation picks the texel that contains the point, and Texel clamps a
                    // result just past the edge.
                    const uint8_t* t = Texel(*tex, static_cast<int>(u), static_cast<int>(v));
                    r *= t[0] / 255.0f;
                    g *= t[1] / 255.0f;
                    b *= t[2] / 255.0f;
                    a *= t[3] / 255.0f;
                } else {
                    float s[4];
                    SampleBilinear(*tex, u, v, s);
                    r *= s[0] / 255.0f;
                    g *= s[1] / 255.0f;
                    b *= s[2] / 255.0f;
                    a *= s[3] / 255.0f;
                }
            }
            const unsigned alpha = static_cast<unsigned>(a * 255 + 0.5f);
            if (alpha == 0) continue;
            BlendPixel(d, static_cast<unsigned>(r + 0.5f), static_cast<unsigned>(g + 0.5f),
                       static_cast<unsigned>(b + 0.5f), std::min(alpha, 255u));
        }
    }
}

// Handles are slot index plus one, leaving 0 for no texture. The returned pointer points into
// textures_, so do not keep it across CreateTexture, which may reallocate the vector.
const SoftwareRenderDevice::Texture* SoftwareRenderDevice::TextureOf(TextureHandle h) const {
    if (h == 0 || h > textures_.size() || !textures_[h - 1]) return nullptr;
    return &textures_[h - 1];
}

TextureHandle SoftwareRenderDevice::CreateTexture(const Bitmap& bitmap) {
    if (bitmap.empty()) return 0;
    auto texture = std::make_shared<const Bitmap>(bitmap);
    // Freed slots are used again before the vector grows: after handle 2 of 3 is destroyed, the
    // next texture gets 2, not 4.
    if (!free_.empty()) {
        const TextureHandle h = free_.back();
        free_.pop_back();
        textures_[h - 1] = std::move(texture);
        return h;
    }
    textures_.push_back(std::move(texture));
    return static_cast<TextureHandle>(textures_.size());
}

void SoftwareRenderDevice::UpdateTexture(TextureHandle h, const Bitmap& bitmap) {
    // Installs a new bitmap instead of writing into the old one, which recorded ops may still
    // share.
    if (TextureOf(h)) textures_[h - 1] = std::make_shared<const Bitmap>(bitmap);
}

void SoftwareRenderDevice::DestroyTexture(TextureHandle h) {
    // Also makes a second destroy do nothing. Otherwise the handle would enter free_ twice and be
    // given to two textures.
    if (!TextureOf(h)) return;
    textures_[h - 1].reset();
    free_.push_back(h);
}

bool SoftwareRenderDevice::ReadPixels(Bitmap& out) {
    out = frame();
    return true;
}

}  // namespace platform
