#include "content/RemoteConfig.h"

#include <cstdlib>

#ifndef TILES_CONTENT_SERVER
#define TILES_CONTENT_SERVER "http://127.0.0.1:8080"
#endif

std::string RemoteConfig::ContentServerUrl() {
    const char* env = std::getenv("TILES_CONTENT_SERVER");
    std::string url = env && *env ? env : TILES_CONTENT_SERVER;
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

TabConfig RemoteConfig::DefaultTabConfig() {
    TabConfig config;
    config.tabs.push_back({"hot", {49, 148, 31, 93, 14, 144, 26, 153, 16,  154, 17,  147, 22,  156,
                                   43, 9,   27, 35, 40, 44,  46, 106, 141, 142, 112, 104, 105, 133}});
    return config;
}
