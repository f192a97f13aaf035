/*
 * Gives callers one static entry point for analytics and a shared vocabulary of event names. Awake
 * starts the back ends listed in analytics; afterwards Log passes the name and the flat key/value
 * list to each one's LogEvent, where AnalyticBase decides whether the event is let through. An
 * event logged before isInited is set is dropped there, not stored for later.
 */
#pragma once
// The one way to report an analytics event: Log(name, pairs) hands it to every back end in order.
// Reporting never fails a caller; with no helper in the scene an event is dropped.
#include <string>
#include <vector>

#include "online/AnalyticBase.h"
#include "platform/core/SingletonMono.h"

// Holds plain pointers and doesn't delete them, so the back ends must stay alive as long as events
// are logged.
class AnalyticHelper : public platform::SingletonMono<AnalyticHelper> {
public:
    // The texts are lower case with underscores, so ValidateFirebaseName leaves them unchanged and
    // the back ends receive the same name. Log takes any string, so a name that isn't listed here
    // still compiles and is sent.
    struct EventName {
        static constexpr const char* SONG_PLAY = "song_play";
        static constexpr const char* SONG_BUY = "song_buy";
        static constexpr const char* SONG_START = "song_start";
        static constexpr const char* SONG_END = "song_end";
        static constexpr const char* CONTINUE_CLICK = "continue_click";
        static constexpr const char* CONTINUE = "continue";
        static constexpr const char* SKIP_CLICK = "skip_click";
        static constexpr const char* CONTINUE_BG_CLICK = "continue_bg_click";
        static constexpr const char* REPLAY_CLICK = "replay_click";
        static constexpr const char* TAB_CLICK = "tab_click";
        static constexpr const char* BOTTOM_TAB_CLICK = "bottom_tab_click";
        static constexpr const char* FREE_DIAMOND_CLICK = "free_diamond_click";
        static constexpr const char* MENU_CLICK = "menu_click";
        static constexpr const char* SONG_CLICK = "song_click";
        static constexpr const char* FREE_REVIVE_CLICK = "free_revive_click";
        static constexpr const char* NEW_SONG_BTN_CLICK = "new_song_btn_click";
        static constexpr const char* LEADERBOARD_EACH_SONG = "leaderboard_each_song";
        static constexpr const char* INTERSTITIAL_REQUEST = "interstitial_request";
        static constexpr const char* INTERSTITIAL_LOAD_SUCCESS = "interstitial_load_success";
        static constexpr const char* INTERSTITIAL_LOAD_FAILED = "interstitial_load_failed";
        static constexpr const char* INTERSTITIAL_SHOW_CALLED = "interstitial_show_called";
        static constexpr const char* INTERSTITIAL_OPEN = "interstitial_open";
        static constexpr const char* INTERSTITIAL_SHOW_SUCCESS = "interstitial_show_success";
        static constexpr const char* INTERSTITIAL_CLICK = "interstitial_click";
        static constexpr const char* INTERSTITIAL_CLOSE = "interstitial_close";
        static constexpr const char* INTERSTITIAL_NOT_AVAILABLE = "interstitial_not_available";
        static constexpr const char* REWARDED_ADS_REQUEST = "rewarded_ads_request";
        static constexpr const char* REWARDED_ADS_LOAD_SUCCESS = "rewarded_ads_load_success";
        static constexpr const char* REWARDED_ADS_LOAD_FAILED = "rewarded_ads_load_failed";
        static constexpr const char* REWARDED_ADS_SHOW_CALLED = "rewarded_ads_show_called";
        // This constant and four below leave ADS out of their identifier, while their text keeps
        // the rewarded_ads_ prefix; search by text to find the whole group.
        static constexpr const char* REWARDED_OPEN = "rewarded_ads_open";
        static constexpr const char* REWARDED_SHOW_SUCCESS = "rewarded_ads_show_success";
        static constexpr const char* REWARDED_ADS_SHOW_FAILED = "rewarded_ads_show_failed";
        static constexpr const char* REWARDED_CLICK = "rewarded_ads_click";
        static constexpr const char* REWARDED_CLOSE = "rewarded_ads_close";
        static constexpr const char* REWARDED_NOT_AVAILABLE = "rewarded_ads_not_available";
    };

    // The back ends, in the order they receive every event; set with the scene.
    std::vector<AnalyticBase*> analytics;

    // Only the live instance starts the back ends; a duplicate returns early, so they aren't
    // initialised twice. The list must be filled before this runs, since a back end added later
    // receives events but isn't initialised here.
    void Awake() override;

    // Reports through the live instance; nothing happens without one.
    static void Log(const std::string& name, const AnalyticParams& param = {});
};
