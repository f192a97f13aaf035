#pragma once
// A font: font files tried in order for each character (so CJK falls back to a second file), with
// optional separate files for bold and italic faces. The font engine turns it into glyphs.
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum FontStyle : int { kFontNormal = 0, kFontBold = 1, kFontItalic = 2 };

class Font {
public:
    std::string name;
    std::vector<std::string> files;                    // regular face first, then fallbacks
    std::string boldFile, italicFile, boldItalicFile;  // empty: the engine slants or thickens

    // The regular-face file to use for `style`, or empty when the style has no own file.
    const std::string& FileForStyle(int style) const;

    // The game's default font: assets/fonts/default.ttf when shipped, else DejaVu Sans, with
    // WenQuanYi Micro Hei as the fallback for CJK. Null when no font file can be found.
    static std::shared_ptr<Font> Default();
    // Looks for the default font's files again, in place (texts keep the same font): a face that
    // was missing when it was first made may have arrived since (FontEngine::FontsChanged).
    static void RescanDefault();
    // A font from one file plus the default fallbacks.
    static std::shared_ptr<Font> FromFile(const std::string& path);
};

}  // namespace platform
