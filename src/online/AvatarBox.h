#pragma once
// Loads a profile picture into a picture element through the file cache. Only the answer for the
// address asked for last is shown: an older request that answers late is ignored.
//
// Pictures are shared by address: boxes asking for one that is on its way wait for that download,
// and the last pictures shown stay decoded, so rows scrolled back and forth fetch each one once.
#include <memory>
#include <optional>
#include <string>

#include "content/WebRequest.h"
#include "platform/core/Component.h"

namespace platform {
class Image;
class Sprite;
}  // namespace platform

class AvatarBox : public platform::Component {
public:
    static constexpr size_t KEPT_PICTURES = 256;

    platform::Image* avatar = nullptr;
    std::string currentUrl;

    void UpdateData(const std::string& url);
    void GetTexture(const std::optional<WebRequest::RequestResult>& result);

    // Pictures on their way.
    static size_t PicturesInFlight();
    // Forgets the decoded pictures and the downloads waited for (tests: a new engine).
    static void ClearPictures();

private:
    void Show(const std::shared_ptr<platform::Sprite>& sprite);

    std::shared_ptr<char> alive_ = std::make_shared<char>();  // answers skip a box that is gone
};
