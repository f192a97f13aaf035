#pragma once
// Text through stb_truetype, for builds without SDL2_ttf (the browser). Same fonts and fallback
// order as the desktop engine: for each character the first of the font's files that has it, the
// fallback faces set on the main face's baseline. Bold without its own file is thickened by a
// second pass one pixel over; italic without its own file is slanted.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/FontEngine.h"

namespace platform {

class StbFontEngine : public FontEngine {
public:
    StbFontEngine();
    ~StbFontEngine() override;

    FontMetrics Metrics(const Font& font, int pixelSize, int style) override;
    float MeasureRun(const Font& font, int pixelSize, int style, std::string_view utf8) override;
    void DrawRun(const Font& font, int pixelSize, int style, std::string_view utf8, const uint8_t rgba[4],
                 Bitmap& target, int x, int y) override;
    void ForgetMissingFiles() override;

private:
    struct Face;
    struct FaceSet {
        std::vector<Face*> faces;
        bool synthBold = false, synthItalic = false;
    };
    Face* Open(const std::string& file);
    const FaceSet& Faces(const Font& font, int style);
    // Lays the run out and, with a target, draws it; returns its advance width.
    float Run(const Font& font, int pixelSize, int style, std::string_view utf8, const uint8_t* rgba,
              Bitmap* target, int x, int y);

    std::map<std::string, std::unique_ptr<Face>> open_;
    std::map<std::string, FaceSet> sets_;
    std::vector<uint8_t> glyph_;
};

}  // namespace platform
