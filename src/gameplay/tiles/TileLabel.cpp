/*
 * Draws a short text as a sprite scaled to world units. SetText and SetMaxWidth store their value
 * and call Apply, which gets the sprite from a shared cache and sizes it. Text set before Awake is
 * kept and appears once Awake has found or added the renderer and called Apply.
 */
#include "gameplay/tiles/TileLabel.h"

#include <map>
#include <memory>

#include "platform/core/Format.h"
#include "platform/core/Node.h"
#include "platform/render/Font.h"
#include "platform/render/FontEngine.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLayout.h"

namespace {

// This sets the sharpness of the bitmap, not the label's size in the world, which Apply derives
// from `height`.
constexpr int kPixelSize = 64;

// Text sprites by text, kept for the process: a handful of short labels.
std::shared_ptr<platform::Sprite> SpriteFor(std::string_view text) {
    // The std::less<> comparator lets find take the string_view directly, without building a
    // std::string for each lookup.
    static std::map<std::string, std::shared_ptr<platform::Sprite>, std::less<>> cache;
    if (auto it = cache.find(text); it != cache.end()) return it->second;
    platform::FontEngine* engine = platform::FontEngine::Current();
    std::shared_ptr<platform::Font> font = platform::Font::Default();
    // The null result is not cached, so a later call tries again and can succeed once an engine
    // and a font exist.
    if (!engine || !font) return nullptr;  // no text drawing on this host
    platform::TextLayout layout;
    platform::TextLayoutSettings settings;
    settings.pixelSize = kPixelSize;
    settings.richText = false;
    settings.style = platform::kFontBold;
    layout.Build(text, *font, settings, *engine);
    platform::Bitmap bitmap;
    layout.Rasterize(*font, *engine, bitmap);
    auto sprite = platform::Sprite::FromBitmap(std::move(bitmap), std::string(text));
    cache.emplace(std::string(text), sprite);
    return sprite;
}

}  // namespace

void TileLabel::Awake() {
    renderer_ = GetComponent<platform::SpriteRenderer>();
    if (!renderer_) renderer_ = node()->AddComponent<platform::SpriteRenderer>();
    // With the pivot at the bottom centre, the label stands on its node's position.
    renderer_->pivot = {0.5f, 0.0f};
    renderer_->raycastTarget = false;
    renderer_->sortingOrder = sortingOrder;
    renderer_->SetEnabled(false);
    Apply();
}

void TileLabel::SetText(std::string_view text) {
    // Equal text returns before Apply, so a change to `height` or `color` alone does not show
    // through this call.
    if (text == text_) return;
    text_.assign(text);
    Apply();
}

void TileLabel::Apply() {
    if (!renderer_) return;
    // Empty text gives a null sprite, which also disables the renderer at the end; SetText with an
    // empty text thus hides the label.
    std::shared_ptr<platform::Sprite> sprite = text_.empty() ? nullptr : SpriteFor(text_);
    renderer_->sprite = sprite;
    renderer_->SetColor(color);
    if (sprite && sprite->pixelHeight() > 0) {
        float h = height;
        // The width follows the bitmap's aspect. A 128 by 64 bitmap at height 1.2 is 2.4 wide;
        // with maxWidth 1.8 the height shrinks to 1.2 * 1.8 / 2.4 = 0.9 and the size becomes 1.8
        // by 0.9.
        const float w = h * sprite->pixelWidth() / sprite->pixelHeight();
        if (maxWidth > 0 && w > maxWidth) h *= maxWidth / w;
        renderer_->size = {h * sprite->pixelWidth() / sprite->pixelHeight(), h};
    }
    renderer_->SetEnabled(sprite != nullptr);
}

void TileLabel::SetMaxWidth(float width) {
    if (width == maxWidth) return;
    maxWidth = width;
    Apply();
}

void TileLabel::SetBonus(int n) { SetText(platform::Format("+{0}", n)); }
