#pragma once
// Text through SDL2_ttf. Needs no window, so the headless back end draws text exactly as the window
// does. Fonts are opened once per file, size and style and kept.
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/render/FontEngine.h"

typedef struct _TTF_Font TTF_Font;

namespace platform {

class SdlFontEngine : public FontEngine {
public:
    SdlFontEngine();
    ~SdlFontEngine() override;

    FontMetrics Metrics(const Font& font, int pixelSize, int style) override;
    float MeasureRun(const Font& font, int pixelSize, int style, std::string_view utf8) override;
    void DrawRun(const Font& font, int pixelSize, int style, std::string_view utf8, const uint8_t rgba[4],
                 Bitmap& target, int x, int y) override;

private:
    struct Segment {
        TTF_Font* face;
        size_t begin, length;
    };
    TTF_Font* Open(const std::string& file, int pixelSize, int ttfStyle);
    // The faces of `font` for this size and style, regular face first.
    const std::vector<TTF_Font*>& Faces(const Font& font, int pixelSize, int style);
    // Splits the run by the first face that has each character.
    void Split(const Font& font, int pixelSize, int style, std::string_view utf8);

    bool ok_ = false;
    std::map<std::tuple<std::string, int, int>, TTF_Font*> open_;
    std::map<std::tuple<std::string, int, int>, std::vector<TTF_Font*>> faces_;
    std::vector<Segment> segments_;
    std::string scratch_;
};

}  // namespace platform
