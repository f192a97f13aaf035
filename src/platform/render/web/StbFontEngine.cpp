/*
 * Measures and draws UTF-8 text into bitmaps with stb_truetype. A font and style are resolved to
 * an ordered list of faces, which is cached, as is each opened file. Measuring and drawing share
 * Run, which walks the text one character at a time, so the two can't disagree on widths. Cached
 * lists hold plain pointers into the table of open faces, so an entry removed from that table must
 * not be left in a list. The glyph bitmap is a buffer shared by all runs, so one engine can't draw
 * from two threads at once.
 */
#include "platform/render/web/StbFontEngine.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/storage/File.h"

namespace platform {
namespace {
// Decodes the character at i and sets len to the bytes used. A bad lead byte, a cut-off sequence
// or a wrong continuation byte yields U+FFFD with len 1, so the caller moves on by one byte and
// finds the next valid character. i must be less than s.size().
uint32_t DecodeAt(std::string_view s, size_t i, size_t& len) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    len = 1;
    if (c < 0x80) return c;
    int n = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0xFFFD;
    // The mask strips the length marker from the lead byte. For C3 A9, n is 2: C3 & 1F = 3, then
    // (3 << 6) | 29 hex = E9 hex, which is é.
    uint32_t cp = c & (0x7F >> n);
    for (int k = 1; k < n; ++k) {
        const unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (cc & 0x3F);
    }
    len = static_cast<size_t>(n);
    return cp;
}

// Source-over blending on straight (not premultiplied) alpha; pixels outside the target are
// skipped, so glyphs may hang over its edges. The colour is divided by the resulting alpha: white
// at half coverage on a clear pixel stays 255 in colour and gets alpha 128, instead of turning
// grey.
void Blend(Bitmap& target, int tx, int ty, float coverage, const uint8_t rgba[4]) {
    if (tx < 0 || ty < 0 || tx >= target.width || ty >= target.height) return;
    const float sa = coverage * (rgba[3] / 255.0f);
    if (sa <= 0) return;
    uint8_t* d = target.At(tx, ty);
    const float da = d[3] / 255.0f;
    const float oa = sa + da * (1 - sa);
    for (int k = 0; k < 3; ++k)
        d[k] = static_cast<uint8_t>((rgba[k] * sa + d[k] * da * (1 - sa)) / oa + 0.5f);
    d[3] = static_cast<uint8_t>(oa * 255 + 0.5f);
}
}  // namespace

// An opened font file. stbtt_fontinfo points into the font data without copying it, so bytes must
// live, unmoved and unchanged, as long as info is used.
struct StbFontEngine::Face {
    std::string bytes;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;  // font units

    float Scale(int pixelSize) const {
        return stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(pixelSize));
    }
};

StbFontEngine::StbFontEngine() = default;
StbFontEngine::~StbFontEngine() = default;

StbFontEngine::Face* StbFontEngine::Open(const std::string& file) {
    // A null entry is a hit too: a file that failed once is neither read nor warned about again
    // until ForgetMissingFiles.
    if (auto it = open_.find(file); it != open_.end()) return it->second.get();
    auto face = std::make_unique<Face>();
    auto bytes = File::ReadAll(file);
    const auto* data = bytes ? reinterpret_cast<const unsigned char*>(bytes->data()) : nullptr;
    const int offset = data ? stbtt_GetFontOffsetForIndex(data, 0) : -1;
    if (!bytes || offset < 0) {
        Log::Warning("fonts: cannot open " + file);
        return (open_[file] = nullptr).get();
    }
    // The move comes before stbtt_InitFont so that info points into the string the face keeps.
    face->bytes = std::move(*bytes);
    if (!stbtt_InitFont(&face->info, reinterpret_cast<const unsigned char*>(face->bytes.data()), offset)) {
        Log::Warning("fonts: not a font: " + file);
        return (open_[file] = nullptr).get();
    }
    stbtt_GetFontVMetrics(&face->info, &face->ascent, &face->descent, &face->lineGap);
    return (open_[file] = std::move(face)).get();
}

void StbFontEngine::ForgetMissingFiles() {
    std::erase_if(open_, [](const auto& entry) { return entry.second == nullptr; });
    // A list built while a file was missing lacks that face, so all lists are rebuilt on next use.
    sets_.clear();  // they point at faces that stay open
}

const StbFontEngine::FaceSet& StbFontEngine::Faces(const Font& font, int style) {
    // The key joins the style, the style's own file and the font's files in order, everything the
    // list is built from.
    std::string id = std::to_string(style) + "|" + font.FileForStyle(style);
    for (const std::string& f : font.files) id += "|" + f;
    if (auto it = sets_.find(id); it != sets_.end()) return it->second;
    FaceSet set;
    const std::string& own = font.FileForStyle(style);
    if (style != kFontNormal && !own.empty())
        if (Face* f = Open(own)) set.faces.push_back(f);
    // Tested before the ordinary files are added: an empty list here means no face of the style's
    // own opened, so the style has to be imitated.
    set.synthBold = set.faces.empty() && (style & kFontBold);
    set.synthItalic = set.faces.empty() && (style & kFontItalic);
    for (const std::string& file : font.files)
        if (Face* f = Open(file)) set.faces.push_back(f);
    return sets_[id] = std::move(set);
}

FontMetrics StbFontEngine::Metrics(const Font& font, int pixelSize, int style) {
    const FaceSet& set = Faces(font, style);
    if (set.faces.empty()) return {};
    const Face& f = *set.faces.front();
    const float s = f.Scale(pixelSize);
    // Rounded up so glyphs fit the line. At scale 0.02, ascent 930 gives 18.6, so 19, and descent
    // -245 gives 4.9, so 5; with no line gap the line is 24 high. The font's descent is negative,
    // hence the sign change.
    const float ascent = std::ceil(f.ascent * s), descent = std::ceil(-f.descent * s);
    return {ascent, descent, ascent + descent + std::round(f.lineGap * s)};
}

float StbFontEngine::MeasureRun(const Font& font, int pixelSize, int style, std::string_view utf8) {
    return Run(font, pixelSize, style, utf8, nullptr, nullptr, 0, 0);
}

void StbFontEngine::DrawRun(const Font& font, int pixelSize, int style, std::string_view utf8,
                            const uint8_t rgba[4], Bitmap& target, int x, int y) {
    Run(font, pixelSize, style, utf8, rgba, &target, x, y);
}

float StbFontEngine::Run(const Font& font, int pixelSize, int style, std::string_view s, const uint8_t* rgba,
                         Bitmap* target, int x, int y) {
    const FaceSet& set = Faces(font, style);
    if (set.faces.empty() || pixelSize <= 0) return 0;
    const Face& main = *set.faces.front();
    // The main face sets the baseline, rounded as in Metrics, so fallback glyphs line up with the
    // rest.
    const float baseline = std::ceil(main.ascent * main.Scale(pixelSize));
    const float slant = set.synthItalic ? 0.2f : 0.0f;
    float pen = 0;
    const Face* prevFace = nullptr;
    int prevGlyph = 0;
    for (size_t i = 0; i < s.size();) {
        size_t len = 1;
        const uint32_t cp = DecodeAt(s, i, len);
        i += len;
        const Face* face = set.faces.front();
        int glyph = 0;
        // If no face has the character, face stays the main one and glyph is 0, the font's
        // missing-character glyph.
        for (const Face* f : set.faces)
            if ((glyph = stbtt_FindGlyphIndex(&f->info, static_cast<int>(cp))) != 0) {
                face = f;
                break;
            }
        const float scale = face->Scale(pixelSize);
        // Kerning pairs exist only within one font, so a change of face gets none.
        if (prevFace == face && prevGlyph)
            pen += stbtt_GetGlyphKernAdvance(&face->info, prevGlyph, glyph) * scale;
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&face->info, glyph, &advance, &bearing);
        if (target) {
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            // The fraction of the pen goes into rasterising and the whole part into the position,
            // so spacing stays even: a pen at 12.4 draws at pixel 12 with shift 0.4.
            const float shift = pen - std::floor(pen);
            stbtt_GetGlyphBitmapBoxSubpixel(&face->info, glyph, scale, scale, shift, 0, &x0, &y0, &x1, &y1);
            const int w = x1 - x0, h = y1 - y0;
            if (w > 0 && h > 0) {
                glyph_.assign(static_cast<size_t>(w) * h, 0);
                stbtt_MakeGlyphBitmapSubpixel(&face->info, glyph_.data(), w, h, w, scale, scale, shift, 0,
                                              glyph);
                const int left = x + static_cast<int>(std::floor(pen)) + x0;
                const int top = y + static_cast<int>(baseline) + y0;
                for (int row = 0; row < h; ++row) {
                    // Synthetic italic leans each row right by its height over the baseline.
                    const int lean = static_cast<int>(std::lround(slant * -(y0 + row)));
                    for (int col = 0; col < w; ++col) {
                        const float cov = glyph_[static_cast<size_t>(row) * w + col] / 255.0f;
                        if (cov <= 0) continue;
                        Blend(*target, left + col + lean, top + row, cov, rgba);
                        if (set.synthBold) Blend(*target, left + col + lean + 1, top + row, cov, rgba);
                    }
                }
            }
        }
        // The extra pixel makes room for the second bold pass. It is added without a target too,
        // so measured and drawn widths match.
        pen += advance * scale + (set.synthBold ? 1.0f : 0.0f);
        prevFace = face;
        prevGlyph = glyph;
    }
    return pen;
}

}  // namespace platform
