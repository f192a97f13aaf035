#include "online/AvatarBox.h"

#include "platform/core/Log.h"
#include "platform/render/Image.h"
#include "platform/render/Sprite.h"

void AvatarBox::UpdateData(const std::string& url) {
    currentUrl = url;
    WebRequest* web = WebRequest::instance;
    if (!web) {
        platform::Log::Warning("AvatarBox: no download service for " + url);
        return;
    }
    web->OnRequestFile(
        url, url, "png", [](float) {},
        [this, alive = std::weak_ptr<char>(alive_)](std::optional<WebRequest::RequestResult> result) {
            if (!alive.expired()) GetTexture(result);
        },
        "");
}

void AvatarBox::GetTexture(const std::optional<WebRequest::RequestResult>& result) {
    if (!result || result->id != currentUrl) return;
    auto sprite = result->texture();
    if (!sprite || !avatar) return;
    avatar->sprite = std::move(sprite);
}
