/*
 * Gives the printable name of an ad event by using its numeric value as an index into a fixed
 * table.
 */
#include "online/ads/ADS_EVENT.h"

#include <array>

const char* ToString(ADS_EVENT adsEvent) {
    // Position is what ties a name to its value: entry 0 is "NONE" and entry 9 is
    // "INTERSTITIAL_REQUEST". A new event needs its name at the matching position and a larger
    // array size, since slots without an initializer would be null pointers.
    static constexpr std::array<const char*, 39> names = {
        "NONE",
        "BANNER_REQUEST",
        "BANNER_REQUEST_FAILED",
        "BANNER_REQUEST_SUCCESS",
        "BANNER_READY",
        "BANNER_NOT_READY",
        "BANNER_SHOW",
        "BANNER_HIDE",
        "BANNER_CLICK",
        "INTERSTITIAL_REQUEST",
        "INTERSTITIAL_LOAD_SUCCESS",
        "INTERSTITIAL_LOAD_FAILED",
        "INTERSTITIAL_SHOW_CALLED",
        "INTERSTITIAL_OPEN",
        "INTERSTITIAL_SHOW_SUCCESS",
        "INTERSTITIAL_SHOW_FAILED",
        "INTERSTITIAL_SHOW_EXPIRED",
        "INTERSTITIAL_SCHEDULE_CHECK_EXPIRED",
        "INTERSTITIAL_CLICK",
        "INTERSTITIAL_CLOSE",
        "INTERSTITIAL_REWARD_RECEIVED",
        "INTERSTITIAL_SHOW_READY",
        "INTERSTITIAL_SHOW_NOTREADY",
        "INTERSTITIAL_NOT_AVAILABLE",
        "REWARDED_ADS_REQUEST",
        "REWARDED_ADS_LOAD_SUCCESS",
        "REWARDED_ADS_LOAD_FAILED",
        "REWARDED_ADS_SHOW_CALLED",
        "REWARDED_ADS_OPEN",
        "REWARDED_ADS_SHOW_SUCCESS",
        "REWARDED_ADS_SHOW_FAILED",
        "REWARDED_ADS_VIDEO_START",
        "REWARDED_ADS_VIDEO_END",
        "REWARDED_ADS_CLICK",
        "REWARDED_ADS_CLOSE",
        "REWARDED_ADS_REWARD_RECEIVED",
        "REWARDED_ADS_SHOW_READY",
        "REWARDED_ADS_SHOW_NOTREADY",
        "REWARDED_ADS_NOT_AVAILABLE",
    };
    const auto i = static_cast<int32_t>(adsEvent);
    // The signed comparison catches negative values as well as those from 39 up; both give "?"
    // instead of reading outside the table.
    return i >= 0 && i < static_cast<int32_t>(names.size()) ? names[i] : "?";
}
