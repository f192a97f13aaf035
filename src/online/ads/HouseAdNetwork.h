#pragma once
// Our own ad network for the desktop and browser builds: its creatives come from a JSON list on the
// content server (HouseAdCreative.h); loading an ad fetches the list, takes the next creative in
// turn and fetches its picture through the file cache. A load fails when the list or the picture
// cannot be had. Shown ads are HouseAdOverlay layers under this component's node, which lives
// across screens.
#include <memory>
#include <string>

#include "platform/ads/AdNetwork.h"
#include "platform/core/Component.h"
#include "platform/core/Coroutine.h"

class HouseAdNetwork : public platform::Component, public platform::AdNetwork {
public:
    // The list's path on the content server: $TILES_HOUSE_ADS_PATH, else the build's setting.
    static std::string DefaultListPath();
    // Where the list is fetched from; the content server's address and DefaultListPath() unless set.
    std::string listUrl;
    float listTimeout = 10;

    void Initialize(const std::string& appId) override;
    std::shared_ptr<platform::InterstitialAd> CreateInterstitial(const std::string& adUnitId) override;
    std::shared_ptr<platform::RewardedAd> CreateRewarded(const std::string& adUnitId) override;

    void Awake() override;

    // Used by the ad objects.
    class Loadable;
    void StartLoad(std::weak_ptr<Loadable> ad);
    bool Showing() const;

private:
    platform::Task Load(std::weak_ptr<Loadable> ad);
    // Resolves a creative's picture against the list's address; empty when it is not a web address.
    std::string PictureUrl(const std::string& picture) const;

    size_t next_ = 0;  // the creative the next load takes, in turn
    std::shared_ptr<HouseAdNetwork*> alive_ = std::make_shared<HouseAdNetwork*>(this);
    friend class HouseAdInterstitial;
    friend class HouseAdRewarded;
};
