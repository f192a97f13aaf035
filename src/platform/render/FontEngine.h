#pragma once
// Measures and draws runs of text in one font, size and style. A run may mix scripts: the engine
// picks, for each character, the first of the font's files that has it.
#include <string_view>

#include "platform/render/Bitmap.h"
#include "platform/render/Font.h"

namespace platform {

struct FontMetrics {
    float ascent = 0;      // pixels above the baseline
    float descent = 0;     // pixels below it (positive)
    float lineHeight = 0;  // baseline to baseline
};

class FontEngine {
public:
    virtual ~FontEngine() = default;
    virtual FontMetrics Metrics(const Font& font, int pixelSize, int style) = 0;
    // Advance width of the run in pixels.
    virtual float MeasureRun(const Font& font, int pixelSize, int style, std::string_view utf8) = 0;
    // Draws the run in `rgba` (straight alpha) over `target` with the top of its line at (x, y).
    virtual void DrawRun(const Font& font, int pixelSize, int style, std::string_view utf8,
                         const uint8_t rgba[4], Bitmap& target, int x, int y) = 0;

    // The installed engine, or null when the host installed none (texts then draw nothing).
    static FontEngine* Current();
    static void SetCurrent(FontEngine* engine);

    // A font file arrived after texts were drawn (the browser fetches its large fallback face after
    // the first frame): texts lay themselves out and draw again on their next frame.
    static void FontsChanged();
    static unsigned generation();
    // Drops what the engine remembers of files it could not open, so the next run tries again.
    virtual void ForgetMissingFiles() {}
};

}  // namespace platform
