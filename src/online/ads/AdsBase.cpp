/*
 * Supplies the default handlers for ad callbacks, which differ only in the analytics name they
 * log. A provider calls one with an event value and a record, Report logs the name, and
 * HandleAds_Event raises the value to the listeners. The two are independent: the name is fixed by
 * the handler, the value is chosen by the caller.
 */
#include "online/ads/AdsBase.h"

#include "online/AnalyticHelper.h"
#include "platform/net/HttpRequest.h"

using AdsEventName = AnalyticHelper::EventName;

bool AdsBase::HasInternet() const { return platform::Http::IsInternetReachable(); }

// Logs before raising, so the analytics entry precedes whatever the listeners do in response.
// HandleAds_Event is virtual, so a provider can change how events are passed on without touching
// the handlers.
void AdsBase::Report(const char* analyticsEvent, ADS_EVENT adsEvent, AdsDataPtr data) {
    AnalyticHelper::Log(analyticsEvent, {});
    HandleAds_Event(adsEvent, std::move(data));
}

void AdsBase::Interstitial_OnAdClosed(Sender, const EventArgs&, ADS_EVENT adsEvent, AdsDataPtr data) {
    Report(AdsEventName::INTERSTITIAL_CLOSE, adsEvent, std::move(data));
}
void AdsBase::Interstitial_OnAdLoaded(Sender, const EventArgs&, ADS_EVENT adsEvent, AdsDataPtr data) {
    Report(AdsEventName::INTERSTITIAL_LOAD_SUCCESS, adsEvent, std::move(data));
}
void AdsBase::Interstitial_OnAdFailedToLoad(Sender, const EventArgs&, ADS_EVENT adsEvent, AdsDataPtr data) {
    Report(AdsEventName::INTERSTITIAL_LOAD_FAILED, adsEvent, std::move(data));
}
void AdsBase::Interstitial_OnAdOpening(Sender, const EventArgs&, ADS_EVENT adsEvent, AdsDataPtr data) {
    Report(AdsEventName::INTERSTITIAL_OPEN, adsEvent, std::move(data));
}
// Unlike the load and close handlers, this one gets the screen's own request from Ads_Admob, not a
// cache record, and that may be null.
void AdsBase::Interstitial_OnNotAvailable(Sender, const EventArgs&, ADS_EVENT adsEvent, AdsDataPtr data) {
    Report(AdsEventName::INTERSTITIAL_NOT_AVAILABLE, adsEvent, std::move(data));
}
void AdsBase::Rewarded_OnAdLoaded(Sender, const EventArgs&, ADS_EVENT adsEvent, AdsDataPtr data) {
    Report(AdsEventName::REWARDED_ADS_LOAD_SUCCESS, adsEvent, std::move(data));
}
void AdsBase::Rewarded_OnAdFailedToLoad(Sender, const EventArgs&, ADS_EVENT adsEvent, AdsDataPtr data) {
    Report(AdsEventName::REWARDED_ADS_LOAD_FAILED, adsEvent, std::move(data));
}
void AdsBase::Rewarded_OnAdFailedToShow(Sender, const EventArgs&, ADS_EVENT adsEvent, AdsDataPtr data) {
    Report(AdsEventName::REWARDED_ADS_SHOW_FAILED, adsEvent, std::move(data));
}
// The earned reward has its own event, separate from closing, and its details in the arguments are
// not passed on.
void AdsBase::Rewarded_OnUserEarnedReward(Sender, const EventArgs&, ADS_EVENT adsEvent, AdsDataPtr data) {
    Report(AdsEventName::REWARDED_SHOW_SUCCESS, adsEvent, std::move(data));
}
void AdsBase::Rewarded_OnAdClosed(Sender, const EventArgs&, ADS_EVENT adsEvent, AdsDataPtr data) {
    Report(AdsEventName::REWARDED_CLOSE, adsEvent, std::move(data));
}
void AdsBase::Rewarded_OnAdOpening(Sender, const EventArgs&, ADS_EVENT adsEvent, AdsDataPtr data) {
    Report(AdsEventName::REWARDED_OPEN, adsEvent, std::move(data));
}
void AdsBase::Rewarded_OnNotAvailable(Sender, const EventArgs&, ADS_EVENT adsEvent, AdsDataPtr data) {
    Report(AdsEventName::REWARDED_NOT_AVAILABLE, adsEvent, std::move(data));
}
