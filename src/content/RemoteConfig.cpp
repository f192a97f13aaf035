/*
 * Supplies the built-in defaults and repairs values that come from outside. ContentServerUrl picks
 * the server the default addresses start with, and OnContentServer moves an address from the
 * build's server to that one. CheckValues falls back on a freshly built RemoteConfig, so replaced
 * addresses follow the environment variable as well.
 */
#include "content/RemoteConfig.h"

#include <cmath>
#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/net/HttpRequest.h"

#ifndef TILES_CONTENT_SERVER
#define TILES_CONTENT_SERVER "http://127.0.0.1:8080"
#endif

std::string RemoteConfig::ContentServerUrl() {
    const char* env = std::getenv("TILES_CONTENT_SERVER");
    // An environment variable set to an empty string counts as unset.
    std::string url = env && *env ? env : TILES_CONTENT_SERVER;
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

std::string RemoteConfig::OnContentServer(const std::string& url) {
    std::string built = TILES_CONTENT_SERVER;
    while (!built.empty() && built.back() == '/') built.pop_back();
    // The character after the match has to be '/', or a build server ending in ":80" would also
    // match an address on port 8080. An address that is just the server, with no path, comes back
    // unchanged.
    if (built.empty() || url.size() <= built.size() || url.compare(0, built.size(), built) != 0 ||
        url[built.size()] != '/')
        return url;
    return ContentServerUrl() + url.substr(built.size());
}

TabConfig RemoteConfig::DefaultTabConfig() {
    TabConfig config;
    config.tabs.push_back({"hot", {49, 148, 31, 93, 14, 144, 26, 153, 16,  154, 17,  147, 22,  156,
                                   43, 9,   27, 35, 40, 44,  46, 106, 141, 142, 112, 104, 105, 133}});
    return config;
}

bool RemoteConfig::CheckValues() {
    // Built on each call, so the fallback addresses use the content server in force now.
    const RemoteConfig defaults;
    bool fine = true;
    auto reject = [&fine](const char* key, const std::string& value) {
        platform::Log::Warning(std::string("Remote config: ") + key + " " + value +
                               " is out of range; the default is used");
        fine = false;
    };
    if (!platform::Http::IsWebUrl(songUrl)) {
        reject("songUrl", songUrl);
        songUrl = defaults.songUrl;
    }
    if (!platform::Http::IsWebUrl(localizeUrl)) {
        reject("localizeUrl", localizeUrl);
        localizeUrl = defaults.localizeUrl;
    }
    if (!(bonusDiamondPercent >= 0 && bonusDiamondPercent <= 1)) {  // NaN too
        reject("bonusDiamondPercent", std::to_string(bonusDiamondPercent));
        bonusDiamondPercent = defaults.bonusDiamondPercent;
    }
    if (maxContinueCount < -1) {  // -1: no limit
        reject("maxContinueCount", std::to_string(maxContinueCount));
        maxContinueCount = defaults.maxContinueCount;
    }
    if (showFullAdsAtSongStart < 0) {
        reject("showFullAdsAtSongStart", std::to_string(showFullAdsAtSongStart));
        showFullAdsAtSongStart = defaults.showFullAdsAtSongStart;
    }
    auto& items = freeReviveItemConfig.listFreeReviveItem;
    const size_t before = items.size();
    // Bad entries are dropped one by one and the good ones stay, unlike the single values above,
    // which go back to their defaults.
    std::erase_if(items, [](const FreeReviveItem& item) { return item.index < 0; });
    if (items.size() != before) {
        platform::Log::Warning("Remote config: free-revive items with a negative index are left out");
        fine = false;
    }
    return fine;
}
