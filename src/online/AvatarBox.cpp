/*
 * Serves boxes from two shared tables keyed by address. UpdateData shows a kept picture at once,
 * joins a download in flight, or starts one. When that ends, the callback keeps the picture and
 * gives the result to each waiting box still alive; GetTexture drops it if the box has since asked
 * for another address.
 */
#include "online/AvatarBox.h"

#include <deque>
#include <map>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/Image.h"
#include "platform/render/Sprite.h"

namespace {

// The raw pointer may be used only while alive hasn't expired, because alive_ ends with its box.
struct Waiter {
    AvatarBox* box;
    std::weak_ptr<char> alive;
};

// Main thread only, like every box.
std::map<std::string, std::vector<Waiter>> inFlight;
std::map<std::string, std::shared_ptr<platform::Sprite>> kept;
std::deque<std::string> keptOrder;  // oldest first

void Keep(const std::string& url, std::shared_ptr<platform::Sprite> sprite) {
    // An address already kept isn't queued again, so kept and keptOrder stay in step. The 257th
    // picture pushes out the one stored first, however recently it was shown.
    if (kept.emplace(url, std::move(sprite)).second) keptOrder.push_back(url);
    while (keptOrder.size() > AvatarBox::KEPT_PICTURES) {
        kept.erase(keptOrder.front());
        keptOrder.pop_front();
    }
}

}  // namespace

size_t AvatarBox::PicturesInFlight() { return inFlight.size(); }

void AvatarBox::ClearPictures() {
    inFlight.clear();
    kept.clear();
    keptOrder.clear();
}

void AvatarBox::UpdateData(const std::string& url) {
    currentUrl = url;
    if (auto it = kept.find(url); it != kept.end()) {
        Show(it->second);
        return;
    }
    auto [waiting, first] = inFlight.try_emplace(url);
    waiting->second.push_back({this, alive_});
    if (!first) return;  // the download on its way serves this box too
    WebRequest* web = WebRequest::instance;
    if (!web) {
        platform::Log::Warning("AvatarBox: no download service for " + url);
        // If the entry stayed, later boxes would wait for a download that never started.
        inFlight.erase(url);
        return;
    }
    web->OnRequestFile(
        url, url, "png", [](float) {},
        [url](std::optional<WebRequest::RequestResult> result) {
            // The entry is removed before the boxes are called, so the address no longer counts as
            // in flight.
            std::vector<Waiter> waiters = std::move(inFlight[url]);
            inFlight.erase(url);
            if (result)
                if (auto sprite = result->texture()) Keep(url, sprite);
            for (const Waiter& w : waiters)
                if (!w.alive.expired()) w.box->GetTexture(result);
        },
        "");
}

void AvatarBox::GetTexture(const std::optional<WebRequest::RequestResult>& result) {
    if (!result || result->id != currentUrl) return;
    Show(result->texture());
}

void AvatarBox::Show(const std::shared_ptr<platform::Sprite>& sprite) {
    if (sprite && avatar) avatar->sprite = sprite;
}
