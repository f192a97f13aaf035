#pragma once
// Settings of one ad provider, filled in when the scene is built and never written by the game.
// The banner and iOS ids are carried for the build's sake and not read.
#include <cstdint>
#include <string>

struct AdsConfig {
    std::string name;  // the provider's label, the first part of its log lines
    std::string appIDAndroid;
    std::string appIDiOS;
    std::string bannerID_Android;
    std::string interstitialID_Android;
    std::string rewardedID_Android;
    std::string bannerID_iOS;
    std::string interstitialID_iOS;
    std::string rewardedID_iOS;
    int32_t totalCache = 0;    // ads of each kind kept in the cache, loaded or loading
    float delayRequest = 0.f;  // seconds between two passes of the cache top-up
};
