#include "platform/render/Font.h"

#include <filesystem>

#include "platform/render/Resources.h"

namespace platform {
namespace {
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/";
const char* const kCjkFallback = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

bool Exists(const std::string& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}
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
    if (path != dejavu && Exists(dejavu)) font->files.push_back(dejavu);
    if (Exists(kCjkFallback)) font->files.push_back(kCjkFallback);
    return font;
}

std::shared_ptr<Font> Font::Default() {
    static std::shared_ptr<Font> cached;
    if (cached) return cached;
    if (auto shipped = Resources::Resolve("fonts/default", {".ttf", ".otf"}))
        return cached = FromFile(*shipped);
    const std::string dir = kDejaVu;
    if (!Exists(dir + "DejaVuSans.ttf")) {
        if (!Exists(kCjkFallback)) return nullptr;
        return cached = FromFile(kCjkFallback);
    }
    cached = FromFile(dir + "DejaVuSans.ttf");
    cached->name = "DejaVuSans";
    if (Exists(dir + "DejaVuSans-Bold.ttf")) cached->boldFile = dir + "DejaVuSans-Bold.ttf";
    if (Exists(dir + "DejaVuSans-Oblique.ttf")) cached->italicFile = dir + "DejaVuSans-Oblique.ttf";
    if (Exists(dir + "DejaVuSans-BoldOblique.ttf"))
        cached->boldItalicFile = dir + "DejaVuSans-BoldOblique.ttf";
    return cached;
}

}  // namespace platform
