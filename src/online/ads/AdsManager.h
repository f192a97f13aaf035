#pragma once
// The screens' one entry point to advertising: owns the providers, initialises them, tries them in
// order when a screen asks for an ad, logs the rewarded-ad click, tells the player when no rewarded
// ad is at hand, and passes provider events that belong to a show request on to the screens.
//
//   AdsManager::OnAdsEvent.Add(this, [this](ADS_EVENT e, AdsDataPtr d) { if (d->id == "Mine") ...; });
//   AdsManager::instance->Rewarded_Show(std::make_shared<AdsData>("Mine", "my_placement"));
#include <functional>
#include <string>
#include <vector>

#include "online/ads/ADS_EVENT.h"
#include "online/ads/AdsBase.h"
#include "online/ads/AdsData.h"
#include "platform/core/Event.h"
#include "platform/core/SingletonMono.h"

class AdsManager : public platform::SingletonMono<AdsManager> {
public:
    // The providers, in the order they are tried; set with the scene.
    std::vector<AdsBase*> adsItems;

    // Events of show requests (never of cache loads), on the main thread.
    static inline platform::Event<ADS_EVENT, AdsDataPtr> OnAdsEvent;

    // Shows the "no ad" notice (a title and a message). The screen layer installs the one that opens
    // the confirm popup; with none installed the notice is only logged.
    using NoticeOpener = std::function<void(const std::string& title, const std::string& message)>;
    static inline NoticeOpener OpenNotice;

    void Awake() override;

    void Rewarded_Show(AdsDataPtr data);
    void Interstitial_Show(AdsDataPtr data);

    void HandleOnAdsEvent(ADS_EVENT adsEvent, AdsDataPtr data);
};
