#include "platform/render/Font.h"

#include <filesystem>

#include "platform/storage/AssetPaths.h"
#include "platform/storage/File.h"

namespace platform {
namespace {
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/";
const char* const kCjkFallback = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
}  // namespace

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
    if (path != dejavu && File::Exists(dejavu)) font->files.push_back(dejavu);
    if (File::Exists(kCjkFallback)) font->files.push_back(kCjkFallback);
    return font;
}

std::shared_ptr<Font> Font::Default() {
    static std::shared_ptr<Font> cached;
    if (cached) return cached;
    if (auto shipped = AssetPaths::Resolve("fonts/default", {".ttf", ".otf"}))
        return cached = FromFile(*shipped);
    const std::string dir = kDejaVu;
    if (!File::Exists(dir + "DejaVuSans.ttf")) {
        if (!File::Exists(kCjkFallback)) return nullptr;
        return cached = FromFile(kCjkFallback);
    }
    cached = FromFile(dir + "DejaVuSans.ttf");
    cached->name = "DejaVuSans";
    if (File::Exists(dir + "DejaVuSans-Bold.ttf")) cached->boldFile = dir + "DejaVuSans-Bold.ttf";
    if (File::Exists(dir + "DejaVuSans-Oblique.ttf")) cached->italicFile = dir + "DejaVuSans-Oblique.ttf";
    if (File::Exists(dir + "DejaVuSans-BoldOblique.ttf"))
        cached->boldItalicFile = dir + "DejaVuSans-BoldOblique.ttf";
    return cached;
}

}  // namespace platform
