#pragma once
// Game-wide constants. The store and web addresses are build settings (TILES_STORE_URL and friends),
// so a deployment can point them elsewhere without touching code.

#ifndef TILES_STORE_URL
#define TILES_STORE_URL "https://example.com/tiles"
#endif
#ifndef TILES_PRIVACY_URL
#define TILES_PRIVACY_URL "https://example.com/tiles/privacy"
#endif
#ifndef TILES_TERMS_URL
#define TILES_TERMS_URL "https://example.com/tiles/terms"
#endif

struct GameConstant {
    static constexpr int REWARD_DIAMOND = 5;
    static constexpr const char* FIRST_TIME_TUTORIAL = "first_time_tutorial";
    static constexpr const char* SONG_START_COUNT = "song_start_count";
    static constexpr const char* GoogleURL = TILES_STORE_URL;
    static constexpr const char* iOSURL = TILES_STORE_URL;
    static constexpr const char* privacyURL = TILES_PRIVACY_URL;
    static constexpr const char* termsofUseURL = TILES_TERMS_URL;
};
