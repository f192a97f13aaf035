#pragma once
// Loads a profile picture into a picture element through the file cache. Only the answer for the
// address asked for last is shown: an older request that answers late is ignored.
#include <memory>
#include <optional>
#include <string>

#include "content/WebRequest.h"
#include "platform/core/Component.h"

namespace platform {
class Image;
}

class AvatarBox : public platform::Component {
public:
    platform::Image* avatar = nullptr;
    std::string currentUrl;

    void UpdateData(const std::string& url);
    void GetTexture(const std::optional<WebRequest::RequestResult>& result);

private:
    std::shared_ptr<char> alive_ = std::make_shared<char>();  // answers skip a box that is gone
};
