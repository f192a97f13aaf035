#pragma once
// The web addresses the settings and rating popups open: deployment settings of the build (CMake
// cache variables), each overridden at run time by the environment variable of the same name.
#include <string>

struct DialogLinks {
    std::string privacy;  // TILES_PRIVACY_URL
    std::string terms;    // TILES_TERMS_URL
    std::string store;    // TILES_STORE_URL: the game's store page, also the rating address

    static DialogLinks FromSettings();
};

// Opens the address in the browser; a refusal or failure is logged, never shown.
void OpenLink(const std::string& url);
