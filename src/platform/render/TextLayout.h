#pragma once
// Lays text out in lines (rich-text tags, word wrap, alignment) and draws it into a bitmap. The Text
// component keeps one and rebuilds it only when its text or settings change.
//
// Rich text understands <b>, <i> and <color=#rrggbb> / <color=#rrggbbaa>; anything else stays text.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Bitmap.h"
#include "platform/render/Font.h"
#include "platform/render/FontEngine.h"

namespace platform {

struct TextLayoutSettings {
    int pixelSize = 32;
    bool richText = true;
    float maxWidth = 0;       // wrap at this many pixels; 0: lines only break at '\n'
    int horizontalAlign = 0;  // 0 left, 1 centre, 2 right
    float lineSpacing = 1;
    int style = kFontNormal;
};

class TextLayout {
public:
    struct Run {
        std::string text;
        int style = 0;
        uint32_t rgba = 0xffffffff;
        float x = 0;
        int line = 0;
    };

    void Build(std::string_view source, const Font& font, const TextLayoutSettings& settings,
               FontEngine& engine);
    // Draws into `out`, resized to the laid-out size (white text, tinted later when drawn).
    void Rasterize(const Font& font, FontEngine& engine, Bitmap& out) const;

    float width() const { return width_; }
    float height() const { return height_; }
    // Empty columns left and right of the text in the rasterized bitmap.
    int padding() const { return pad_; }
    int lineCount() const { return static_cast<int>(lineWidths_.size()); }
    const std::vector<Run>& runs() const { return runs_; }
    const std::vector<float>& lineWidths() const { return lineWidths_; }

private:
    std::vector<Run> runs_;
    std::vector<float> lineWidths_;
    float width_ = 0, height_ = 0, linePitch_ = 0;
    int pixelSize_ = 0;
    int pad_ = 2;
};

}  // namespace platform
