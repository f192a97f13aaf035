/*
 * Picks the font files behind a Font and keeps one shared default font. Default() fills a single
 * cached slot through MakeDefault, which prefers a shipped face, then DejaVu Sans, then the CJK
 * file alone. RescanDefault later overwrites the cached object rather than the pointer, so whoever
 * already holds the default font sees the new files.
 */
#include "platform/render/Font.h"

#include <filesystem>

#include "platform/storage/AssetPaths.h"
#include "platform/storage/File.h"

namespace platform {
namespace {
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/";
const char* const kCjkFallback = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
}  // namespace

// Only exact style values match. An unset bold or italic file comes back as an empty string, while
// any other value gets the regular face.
const std::string& Font::FileForStyle(int style) const {
    static const std::string none;
    if (style == (kFontBold | kFontItalic)) return boldItalicFile;
    if (style == kFontBold) return boldFile;
    if (style == kFontItalic) return italicFile;
    return files.empty() ? none : files.front();
}

std::shared_ptr<Font> Font::FromFile(const std::string& path) {
    auto font = std::make_shared<Font>();
    font->name = std::filesystem::path(path).stem().string();
    font->files.push_back(path);
    const std::string dejavu = std::string(kDejaVu) + "DejaVuSans.ttf";
    // The comparison keeps DejaVu from being listed twice when it is itself the main face.
    if (path != dejavu && File::Exists(dejavu)) font->files.push_back(dejavu);
    if (File::Exists(kCjkFallback)) font->files.push_back(kCjkFallback);
    return font;
}

namespace {
std::shared_ptr<Font>& DefaultSlot() {
    static std::shared_ptr<Font> cached;
    return cached;
}

std::shared_ptr<Font> MakeDefault() {
    if (auto shipped = AssetPaths::Resolve("fonts/default", {".ttf", ".otf"}))
        return Font::FromFile(*shipped);
    const std::string dir = kDejaVu;
    if (!File::Exists(dir + "DejaVuSans.ttf")) {
        if (!File::Exists(kCjkFallback)) return nullptr;
        return Font::FromFile(kCjkFallback);
    }
    auto font = Font::FromFile(dir + "DejaVuSans.ttf");
    font->name = "DejaVuSans";
    if (File::Exists(dir + "DejaVuSans-Bold.ttf")) font->boldFile = dir + "DejaVuSans-Bold.ttf";
    if (File::Exists(dir + "DejaVuSans-Oblique.ttf")) font->italicFile = dir + "DejaVuSans-Oblique.ttf";
    if (File::Exists(dir + "DejaVuSans-BoldOblique.ttf"))
        font->boldItalicFile = dir + "DejaVuSans-BoldOblique.ttf";
    return font;
}
}  // namespace

std::shared_ptr<Font> Font::Default() {
    std::shared_ptr<Font>& cached = DefaultSlot();
    // A null result leaves the slot empty, so the next call searches the disk again.
    if (!cached) cached = MakeDefault();
    return cached;
}

void Font::RescanDefault() {
    std::shared_ptr<Font>& cached = DefaultSlot();
    // Nothing to refresh yet, because Default() will search when first asked. If the new search
    // finds nothing, the old contents stay.
    if (!cached) return;
    if (auto fresh = MakeDefault()) *cached = std::move(*fresh);
}

}  // namespace platform
