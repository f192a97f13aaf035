#pragma once
// Files shipped with the game, loaded by a path relative to the assets folder and without extension
// ("Sprites/tile", "fonts/default"), searched in the folders AssetPaths names.
// A missing or unreadable file gives null and a warning, never a crash. Loaded files are kept until
// UnloadUnusedAssets.
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Sprite;
class Font;
class AudioClip;

// A shipped text or binary file.
struct TextAsset {
    std::string name;
    std::string text;  // the file's bytes as they are
};

class Resources {
public:
    template <class T>
    static std::shared_ptr<T> Load(std::string_view path);
    // The PNG picture at `path` when it is installed and can be decoded here, else null without a
    // warning: for art that a plain shape stands in for. Headless hosts install no image codec, so
    // they get none. An empty path gives none.
    static std::shared_ptr<Sprite> LoadOptionalSprite(std::string_view path);

    // AssetPaths::Resolve, Roots and SetRootForTesting (which also empties the caches here).
    static std::optional<std::string> Resolve(std::string_view path,
                                              std::initializer_list<std::string_view> exts);

    static std::vector<std::string> Roots();
    static void SetRootForTesting(std::string root);

    // Bytes from elsewhere (a download) made into a picture or a sound; `name` names it in the
    // sprite and in the warning logged when the bytes do not decode (null then).
    static std::shared_ptr<Sprite> DecodeSprite(std::string_view bytes, const std::string& name);
    static std::shared_ptr<AudioClip> DecodeAudioClip(std::string_view bytes, const std::string& name);

    // Drops loaded files nobody else holds.
    static void UnloadUnusedAssets();
};

template <>
std::shared_ptr<Sprite> Resources::Load<Sprite>(std::string_view path);
template <>
std::shared_ptr<Font> Resources::Load<Font>(std::string_view path);
template <>
std::shared_ptr<TextAsset> Resources::Load<TextAsset>(std::string_view path);

}  // namespace platform
