#pragma once
// A UI label. The font size is in canvas units; glyphs are drawn at the canvas's pixel scale so text
// stays sharp in any window. The text is laid out again only when it or a setting changes, never
// per frame. Rich text: <b>, <i>, <color=#rrggbb>. Does not take pointer hits unless asked.
#include <memory>
#include <string>

#include "platform/render/Bitmap.h"
#include "platform/render/Graphic.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/TextLayout.h"

namespace platform {

class Font;

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

class Text : public Graphic {
public:
    Text();

    const std::string& text() const { return text_; }
    void SetText(std::string text);
    const std::shared_ptr<Font>& font() const { return font_; }
    void SetFont(std::shared_ptr<Font> font);
    float fontSize() const { return fontSize_; }
    void SetFontSize(float size);
    int fontStyle() const { return style_; }
    void SetFontStyle(int style);
    TextAnchor alignment() const { return alignment_; }
    void SetAlignment(TextAnchor a);
    bool richText() const { return rich_; }
    void SetRichText(bool on);
    // Wraps lines at the element's width (otherwise lines only break at '\n' and may overflow).
    bool wrap() const { return wrap_; }
    void SetWrap(bool on);
    // A line wider than the element is drawn smaller until it fits (not when wrapping).
    bool shrinkToFit() const { return shrink_; }
    void SetShrinkToFit(bool on);
    // The font size the text is drawn at in an element this wide.
    float FittedFontSize(float width);
    float lineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float s);

    // The laid-out size without wrapping, in canvas units (for layouts that size to the text).
    float preferredWidth();
    float preferredHeight();

    void DrawUi(RenderDevice& device, const UiElement& element) override;

private:
    void Changed();
    TextLayoutSettings Settings(int pixelSize, float maxWidth) const;
    void MeasureIfNeeded();

    std::string text_;
    std::shared_ptr<Font> font_;
    float fontSize_ = 40;
    int style_ = 0;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    bool rich_ = true;
    bool wrap_ = false;
    bool shrink_ = false;
    float lineSpacing_ = 1;

    // What was drawn last, so unchanged frames reuse the texture.
    bool dirty_ = true;
    int builtPixelSize_ = -1;
    unsigned builtGeneration_ = 0;
    float builtWrapWidth_ = -1;
    TextLayout layout_;
    Bitmap bitmap_;
    DeviceTexture texture_;

    bool measureDirty_ = true;
    unsigned measuredGeneration_ = 0;
    TextLayout measure_;
};

}  // namespace platform
