#pragma once
// Settings that can change without a release. The defaults are built in; the stored copy and the
// fetched remote values override them (RemoteConfigService). Member names are the JSON keys and the
// remote value keys.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/serial/Fields.h"

struct ConditionPerfectScore {
    std::vector<int32_t> listCombo;
    std::vector<int32_t> listScore;
    TILES_FIELDS(ConditionPerfectScore, listCombo, listScore)
};

struct TabConfig {
    struct TabInfo {
        std::string name;
        std::vector<int32_t> songIds;
        TILES_FIELDS(TabInfo, name, songIds)
    };
    std::vector<TabInfo> tabs;
    TILES_FIELDS(TabConfig, tabs)

    // The first tab of that exact name, or null.
    const TabInfo* GetTabInfo(const std::string& name) const {
        for (const TabInfo& t : tabs)
            if (t.name == name) return &t;
        return nullptr;
    }
};

struct FreeReviveItem {
    std::string location;
    int32_t index = 0;
    TILES_FIELDS(FreeReviveItem, location, index)
};

struct FreeReviveItemConfig {
    std::vector<FreeReviveItem> listFreeReviveItem;
    TILES_FIELDS(FreeReviveItemConfig, listFreeReviveItem)
};

struct RemoteConfig {
    std::string songUrl = ContentServerUrl() + "/data/Configs/songdata_global.txt";
    std::vector<std::string> activeTabs = {"hot", "mp3", "piano"};
    std::string localizeUrl = ContentServerUrl() + "/data/Configs/localization.txt";
    float bonusDiamondPercent = 0.05f;
    ConditionPerfectScore conditionPerfectScore;
    TabConfig tabConfig = DefaultTabConfig();
    FreeReviveItemConfig freeReviveItemConfig;
    int32_t maxContinueCount = 5;
    int32_t showFullAdsAtSongStart = 2;

    TILES_FIELDS(RemoteConfig, songUrl, activeTabs, localizeUrl, bonusDiamondPercent, conditionPerfectScore,
                 tabConfig, freeReviveItemConfig, maxContinueCount, showFullAdsAtSongStart)

    // Puts back the default of every value outside its meaning (a chance outside 0..1, a negative
    // count, an address that is not http or https), one warning line each; true when all were fine.
    // Remote values are outside input: a file:// address would make the game read local files.
    bool CheckValues();

    // The content server's address without a trailing '/': $TILES_CONTENT_SERVER, else the build's
    // TILES_CONTENT_SERVER setting.
    static std::string ContentServerUrl();
    // `url` with the build's content server (the one the shipped catalogue names) replaced by
    // ContentServerUrl(): a browser build is served from wherever its page is.
    static std::string OnContentServer(const std::string& url);
    static TabConfig DefaultTabConfig();
};
