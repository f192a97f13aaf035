/*
 * Lays out a string, rasterises it into one bitmap and draws that bitmap as a single tinted quad.
 * Setters mark the cached results stale; the work happens later, in MeasureIfNeeded for the
 * preferred sizes and in DrawUi for the picture. The two caches are separate because measuring
 * uses the plain font size without wrapping, while drawing uses the fitted size in screen pixels.
 * A new FontEngine generation makes both stale.
 */
#include "platform/render/Text.h"

#include <cmath>

#include "platform/render/Font.h"
#include "platform/render/FontEngine.h"
#include "platform/render/UiWalker.h"

namespace platform {

Text::Text() {
    raycastTarget = false;
    font_ = Font::Default();
}

// Two flags, since measuring and drawing refresh at different times and each clears its own.
void Text::Changed() {
    dirty_ = true;
    measureDirty_ = true;
}

void Text::SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    Changed();
}
void Text::SetFont(std::shared_ptr<Font> font) {
    font_ = std::move(font);
    Changed();
}
void Text::SetFontSize(float size) {
    if (size == fontSize_) return;
    fontSize_ = size;
    Changed();
}
void Text::SetFontStyle(int style) {
    if (style == style_) return;
    style_ = style;
    Changed();
}
void Text::SetAlignment(TextAnchor a) {
    if (a == alignment_) return;
    alignment_ = a;
    Changed();
}
void Text::SetRichText(bool on) {
    if (on == rich_) return;
    rich_ = on;
    Changed();
}
void Text::SetWrap(bool on) {
    if (on == wrap_) return;
    wrap_ = on;
    Changed();
}
void Text::SetShrinkToFit(bool on) {
    if (on == shrink_) return;
    shrink_ = on;
    Changed();
}

// Applies to unwrapped text wider than its box: size 40 with natural width 200 in a box of 100
// gives 40 * 100 / 200 * 0.97 = 19.4.
float Text::FittedFontSize(float width) {
    if (!shrink_ || wrap_ || width <= 0) return fontSize_;
    const float natural = preferredWidth();
    if (natural <= width) return fontSize_;
    // Glyph widths do not scale exactly with the pixel size: a little to spare.
    return fontSize_ * width / natural * 0.97f;
}

void Text::SetLineSpacing(float s) {
    if (s == lineSpacing_) return;
    lineSpacing_ = s;
    Changed();
}

TextLayoutSettings Text::Settings(int pixelSize, float maxWidth) const {
    TextLayoutSettings st;
    st.pixelSize = pixelSize;
    st.richText = rich_;
    st.maxWidth = maxWidth;
    // Relies on TextAnchor listing rows of three, left to right and top row first: value 5 is
    // column 2, row 1. DrawUi splits it the same way.
    st.horizontalAlign = static_cast<int>(alignment_) % 3;
    st.lineSpacing = lineSpacing_;
    st.style = style_;
    return st;
}

void Text::MeasureIfNeeded() {
    FontEngine* engine = FontEngine::Current();
    if (measuredGeneration_ != FontEngine::generation()) measureDirty_ = true;
    // Without an engine or font the flag stays set, so the preferred sizes return 0 and a later
    // call tries again.
    if (!measureDirty_ || !engine || !font_) return;
    measure_.Build(text_, *font_, Settings(std::max(1, static_cast<int>(std::lround(fontSize_))), 0),
                   *engine);
    measureDirty_ = false;
    measuredGeneration_ = FontEngine::generation();
}

float Text::preferredWidth() {
    MeasureIfNeeded();
    if (text_.empty() || measureDirty_) return 0;
    // Layout takes whole pixel sizes, so the result is scaled back: size 20.4 is measured at 20,
    // and a width of 100 becomes 102.
    return measure_.width() * fontSize_ / std::max(1.0f, std::round(fontSize_));
}

float Text::preferredHeight() {
    MeasureIfNeeded();
    if (measureDirty_) return 0;
    return measure_.height() * fontSize_ / std::max(1.0f, std::round(fontSize_));
}

void Text::DrawUi(RenderDevice& device, const UiElement& e) {
    FontEngine* engine = FontEngine::Current();
    if (text_.empty() || !engine || !font_) return;
    const float scale = e.canvasScale > 0 ? e.canvasScale : 1;
    // Rasterised at the on-screen size: font size 20 on a canvas scaled by 1.5 builds at 30
    // pixels.
    const int px = std::max(1, static_cast<int>(std::lround(FittedFontSize(e.rect.width) * scale)));
    const float wrapWidth = wrap_ ? std::max(1.0f, e.rect.width * scale) : 0;
    // Colour, alpha and position are absent because they go into the quad, so animating them does
    // not lay the text out again.
    const bool rebuild = dirty_ || px != builtPixelSize_ || wrapWidth != builtWrapWidth_ ||
                         builtGeneration_ != FontEngine::generation();
    if (rebuild) {
        layout_.Build(text_, *font_, Settings(px, wrapWidth), *engine);
        layout_.Rasterize(*font_, *engine, bitmap_);
        builtPixelSize_ = px;
        builtWrapWidth_ = wrapWidth;
        builtGeneration_ = FontEngine::generation();
        dirty_ = false;
    }
    if (bitmap_.empty()) return;
    // The bitmap only changes when rebuilt, so only then does the texture need uploading.
    const TextureHandle tex = texture_.Get(device, bitmap_, rebuild);

    // Bitmap size and padding in canvas units.
    const float bw = bitmap_.width / scale, bh = bitmap_.height / scale, pad = layout_.padding() / scale;
    const Rect& r = e.rect;
    const int col = static_cast<int>(alignment_) % 3, row = static_cast<int>(alignment_) / 3;
    // The padding hangs outside the box so that the glyphs meet its edge. For x 10, width 100,
    // bitmap width 44 and padding 2, left alignment starts at 8, and right alignment at 68, ending
    // at 112.
    float left = col == 0 ? r.x - pad : col == 1 ? r.x + (r.width - bw) * 0.5f : r.x + r.width - bw + pad;
    // y points up here and top is the bitmap's upper edge, so the bottom row adds the bitmap
    // height to r.y.
    float top = row == 0 ? r.y + r.height : row == 1 ? r.y + (r.height + bh) * 0.5f : r.y + bh;
    // Whole pixels keep glyphs crisp when the element is not scaled or turned.
    if (e.toScreen.AxisAligned()) {
        // The corner is rounded in screen space and then mapped back, because QuadFor takes canvas
        // coordinates.
        const Vec2 s = e.toScreen.Apply({left, top});
        const Vec2 snapped{std::round(s.x), std::round(s.y)};
        const Vec2 back = e.toScreen.Inverse().Apply(snapped);
        left = back.x;
        top = back.y;
    }
    Quad q = e.QuadFor({left, top - bh, bw, bh});
    q.texture = tex;
    q.color = drawColor();
    q.color.a *= e.alpha;
    device.Draw(q);
}

}  // namespace platform
