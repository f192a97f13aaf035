#pragma once
// A file shipped with the game (text or bytes), as the resource loader hands it out. Scene set-up
// fills these from the assets folder.
#include <string>

namespace platform {

struct TextAsset {
    std::string name;
    std::string bytes;

    const std::string& text() const { return bytes; }
};

}  // namespace platform
