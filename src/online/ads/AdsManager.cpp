/*
 * Sits between the screens and the providers. Show requests go down the provider list until one
 * accepts, and provider events come back through HandleOnAdsEvent, which filters them before
 * raising the static OnAdsEvent.
 */
#include "online/ads/AdsManager.h"

#include "content/Localization.h"
#include "content/TestTool.h"
#include "online/AnalyticHelper.h"
#include "platform/core/Log.h"

void AdsManager::Awake() {
    SingletonMono::Awake();
    // A duplicate manager stops here, so it neither initialises the providers nor subscribes to
    // them.
    if (!IsTheInstance()) return;
    for (AdsBase* provider : adsItems) {
        if (!provider) continue;
        provider->Init();
        provider->OnAdsEvent.Remove(this);
        provider->OnAdsEvent.Add(this,
                                 [this](ADS_EVENT e, AdsDataPtr d) { HandleOnAdsEvent(e, std::move(d)); });
    }
}

void AdsManager::Rewarded_Show(AdsDataPtr data) {
    AnalyticHelper::Log(AnalyticHelper::EventName::REWARDED_CLICK,
                        {"placement", data ? data->placement : std::string()});
    for (AdsBase* provider : adsItems)
        if (provider && provider->Rewarded_Show(data)) return;
}

void AdsManager::Interstitial_Show(AdsDataPtr data) {
    // With ads removed, an interstitial request ends without any event; rewarded ads are
    // unaffected.
    if (TestTool::IsRemoveAds()) return;
    for (AdsBase* provider : adsItems)
        if (provider && provider->Interstitial_Show(data)) return;
}

void AdsManager::HandleOnAdsEvent(ADS_EVENT adsEvent, AdsDataPtr data) {
    if (adsEvent == ADS_EVENT::NONE) return;
    if (adsEvent == ADS_EVENT::REWARDED_ADS_NOT_AVAILABLE) {
        const std::string title = "NOTICE";
        const std::string message = Localization::Get("24", "Ads not available now!");
        if (OpenNotice)
            OpenNotice(title, message);
        else
            platform::Log::Debug("AdsManager: " + title + " " + message);
    }
    // Cache records have an empty id until shown, so their load events stop here. The notice above
    // comes first and so needs no id.
    if (!data || data->id.empty()) return;
    OnAdsEvent.Raise(adsEvent, std::move(data));
}
