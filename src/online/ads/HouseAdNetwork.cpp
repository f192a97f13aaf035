/*
 * Hands out single-use ad objects and loads them with a coroutine that runs on the network
 * component. An ad passes itself to StartLoad; Load fetches the list and one picture, then answers
 * through Loaded or Failed. Showing gives the creative to HouseAdOverlay, whose callbacks come
 * back as the ad's events. Ads watch the network through a weak token and the coroutine holds ads
 * weakly, so neither keeps the other alive. `self` must be set right after construction, since
 * loading and showing both go through it.
 */
#include "online/ads/HouseAdNetwork.h"

#include <optional>
#include <utility>

#include "content/RemoteConfig.h"
#include "content/WebRequest.h"
#include "online/ads/HouseAdCreative.h"
#include "online/ads/HouseAdOverlay.h"
#include "platform/core/Environment.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/net/HttpRequest.h"
#include "platform/render/Sprite.h"
#include "platform/serial/Json.h"

#ifndef TILES_HOUSE_ADS_PATH
#define TILES_HOUSE_ADS_PATH "/data/Ads/house_ads.json"
#endif

using platform::AdError;
using platform::Log;

// What the load coroutine sees of an ad, whichever kind it is; the ad templates themselves stay
// private to this file.
class HouseAdNetwork::Loadable {
public:
    virtual ~Loadable() = default;
    virtual void Loaded(HouseAdCreative creative, std::shared_ptr<platform::Sprite> picture) = 0;
    virtual void Failed(const AdError& error) = 0;
};

namespace {

constexpr float kLongestHouseAd = 120;  // seconds; a longer creative is a mistake in the list

// What both kinds share: the network they come from, the loaded creative, one load and one show.
template <class Base>
class HouseAd : public Base, public HouseAdNetwork::Loadable {
public:
    // net_ is a raw pointer, so it may be used only after NetworkAlive() has said yes: the token
    // in alive_ expires together with the network.
    HouseAd(HouseAdNetwork& net, std::weak_ptr<HouseAdNetwork*> alive, const std::string& unit)
        : Base(unit), net_(&net), alive_(std::move(alive)) {}

    // Weak, because a strong pointer to itself would keep the ad from ever being freed.
    std::weak_ptr<HouseAd> self;

    void Load(const platform::AdRequest&) override {
        // picture_ is kept after the show, so this also turns away a load of an ad that was
        // already shown.
        if (loading_ || picture_) return;  // an ad loads once
        if (!NetworkAlive()) {
            Failed({0, "The ad network is gone."});
            return;
        }
        // Set before StartLoad, so a second Load made while the coroutine waits returns at once.
        loading_ = true;
        net_->StartLoad(self);
    }
    bool IsLoaded() const override { return picture_ != nullptr && !shown_; }

    void Loaded(HouseAdCreative creative, std::shared_ptr<platform::Sprite> picture) override {
        loading_ = false;
        creative_ = std::move(creative);
        picture_ = std::move(picture);
        // Raised last, so a handler may call Show() straight away. `this->` is needed because Base
        // depends on the template parameter.
        this->OnAdLoaded.Raise();
    }
    void Failed(const AdError& error) override {
        loading_ = false;
        Log::Warning("HouseAd: " + error.message);
        // Marked before the event, so a handler that asks IsDone() already gets true.
        this->MarkDone();
        this->OnAdFailedToLoad.Raise(error);
    }

protected:
    bool NetworkAlive() const {
        auto p = alive_.lock();
        return p && *p;
    }
    // Puts the overlay up; false when it cannot show now.
    bool Present(bool rewarded) {
        // Order matters: net_ may be touched only after NetworkAlive().
        if (!IsLoaded() || !NetworkAlive() || net_->Showing()) return false;
        shown_ = true;
        // The callbacks own the ad while it is on screen, so the caller may drop its pointer. The
        // overlay empties them when it closes, which lets the ad go.
        auto keep = self.lock();
        HouseAdOverlay::Callbacks callbacks;
        callbacks.onReward = [keep] { keep->Earned(); };
        callbacks.onClosed = [keep] {
            keep->MarkDone();
            keep->OnAdClosed.Raise();
        };
        this->OnAdOpening.Raise();
        HouseAdOverlay::Show(net_->node(), creative_, picture_, rewarded, std::move(callbacks));
        return true;
    }
    // Nothing to earn for an interstitial; HouseRewarded raises its reward event here.
    virtual void Earned() {}

    HouseAdNetwork* net_;
    std::weak_ptr<HouseAdNetwork*> alive_;
    HouseAdCreative creative_;
    std::shared_ptr<platform::Sprite> picture_;
    bool loading_ = false;
    bool shown_ = false;
};

class HouseInterstitial : public HouseAd<platform::InterstitialAd> {
public:
    using HouseAd::HouseAd;
    void Show() override {
        if (Present(false)) return;
        // Interstitials have no failed-to-show event: the ad is over at once.
        Log::Warning("HouseAd: interstitial not shown (not loaded, or another ad is on screen)");
        MarkDone();
        OnAdClosed.Raise();
    }
};

class HouseRewarded : public HouseAd<platform::RewardedAd> {
public:
    using HouseAd::HouseAd;
    // A refused show ends the ad: OnAdFailedToShow is then its last event, so MarkDone() comes
    // before it.
    void Show() override {
        if (Present(true)) return;
        MarkDone();
        OnAdFailedToShow.Raise(AdError{1, "The ad is not loaded, or another ad is on screen."});
    }

protected:
    void Earned() override { OnUserEarnedReward.Raise(platform::AdReward{"reward", 1}); }
};

// A length of 120 seconds passes, 0 and 121 do not. The id and the link are not tested and may be
// empty.
bool UsableCreative(const HouseAdCreative& c) {
    return !c.title.empty() && !c.picture.empty() && c.seconds > 0 && c.seconds <= kLongestHouseAd;
}

}  // namespace

// The environment wins over the build's setting. The leading slash is added because Awake appends
// the path directly to the server's address: "ads/list.json" becomes "/ads/list.json".
std::string HouseAdNetwork::DefaultListPath() {
    std::string path = platform::EnvText("TILES_HOUSE_ADS_PATH");
    if (path.empty()) path = TILES_HOUSE_ADS_PATH;
    if (path.front() != '/') path.insert(path.begin(), '/');
    return path;
}

void HouseAdNetwork::Awake() {
    if (listUrl.empty()) listUrl = RemoteConfig::ContentServerUrl() + DefaultListPath();
}

// Only logs: each load fetches the list anew, so nothing has to be prepared here.
void HouseAdNetwork::Initialize(const std::string& appId) {
    Log::Debug("HouseAd: initialised for " + appId + ", creatives from " + listUrl);
}

std::shared_ptr<platform::InterstitialAd> HouseAdNetwork::CreateInterstitial(const std::string& adUnitId) {
    auto ad = std::make_shared<HouseInterstitial>(*this, alive_, adUnitId);
    ad->self = ad;
    return ad;
}

std::shared_ptr<platform::RewardedAd> HouseAdNetwork::CreateRewarded(const std::string& adUnitId) {
    auto ad = std::make_shared<HouseRewarded>(*this, alive_, adUnitId);
    ad->self = ad;
    return ad;
}

void HouseAdNetwork::StartLoad(std::weak_ptr<Loadable> ad) { StartCoroutine(Load(std::move(ad))); }

bool HouseAdNetwork::Showing() const { return HouseAdOverlay::Showing() != nullptr; }

// `picture` must not be empty, since front() is called on it; Load runs UsableCreative first for
// that reason.
std::string HouseAdNetwork::PictureUrl(const std::string& picture) const {
    if (platform::Http::IsWebUrl(picture)) return picture;
    // A relative path: no scheme, no host, no way out of the list's folder.
    if (picture.find("://") != std::string::npos || picture.find("..") != std::string::npos ||
        picture.front() == '/' || picture.find('\\') != std::string::npos)
        return {};
    // Keeps listUrl up to and including its last slash: a list ending in "Ads/house_ads.json" and
    // the picture "rain_theme.png" give an address ending in "Ads/rain_theme.png".
    const size_t slash = listUrl.rfind('/');
    if (slash == std::string::npos) return {};
    std::string url = listUrl.substr(0, slash + 1) + picture;
    return platform::Http::IsWebUrl(url) ? url : std::string();
}

platform::Task HouseAdNetwork::Load(std::weak_ptr<Loadable> weakAd) {
    // An ad dropped during a wait simply gets no call. Failures of this coroutine all carry code
    // 2; the message tells them apart.
    const auto fail = [&weakAd](std::string message) {
        if (auto ad = weakAd.lock()) ad->Failed({2, std::move(message)});
    };
    if (!platform::Http::IsWebUrl(listUrl)) {
        co_await platform::NextFrame{};  // failures never complete inside the call
        fail("the creative list's address is not a web address: " + listUrl);
        co_return;
    }
    platform::AbortUnlessDone guard{platform::HttpRequest::Get(listUrl)};
    const auto request = guard.request;
    request->SetTimeout(listTimeout);
    // At most 1 << 20 = 1048576 bytes, one mebibyte.
    request->SetMaxBodyBytes(size_t{1} << 20);
    request->Send();
    co_await platform::Done(*request);
    if (request->isNetworkError() || request->isHttpError()) {
        fail("no creative list at " + listUrl + ": " + request->error());
        co_return;
    }
    auto list = platform::FromJsonText<HouseAdList>(request->text());
    if (!list) {
        fail("the creative list does not read: " + list.error());
        co_return;
    }
    std::vector<HouseAdCreative> usable;
    for (const HouseAdCreative& c : list.value().creatives)
        if (UsableCreative(c) && !PictureUrl(c.picture).empty()) usable.push_back(c);
    if (usable.empty()) {
        fail("the creative list has no usable creative");
        co_return;
    }
    // next_ counts over all loads and the remainder fits it to the list just fetched: with three
    // usable creatives, loads take 0, 1, 2, 0. The empty test above keeps the divisor from being
    // zero. The turn is spent even if the picture then fails.
    HouseAdCreative creative = usable[next_++ % usable.size()];
    if (!WebRequest::instance) {
        fail("no file cache to fetch pictures through");
        co_return;
    }
    // Shared by the coroutine and the callback, so it stays valid for whichever of them lasts
    // longer.
    struct Answer {
        bool done = false;
        std::shared_ptr<platform::Sprite> picture;
    };
    auto answer = std::make_shared<Answer>();
    const std::string key = WebRequest::ValidateFileName("HouseAd_" + creative.id + "_" + creative.picture);
    WebRequest::instance->OnRequestFile(
        PictureUrl(creative.picture), key, "png", nullptr,
        [answer](std::optional<WebRequest::RequestResult> result) {
            if (result) answer->picture = result->texture();
            // Set without a result too, or the loop below would wait for ever.
            answer->done = true;
        },
        key);
    while (!answer->done) co_await platform::NextFrame{};
    if (!answer->picture) {
        fail("the picture of " + creative.id + " could not be fetched or read");
        co_return;
    }
    if (auto ad = weakAd.lock()) ad->Loaded(std::move(creative), std::move(answer->picture));
}
