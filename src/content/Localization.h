#pragma once
// Localized texts by key. Until the downloaded table is wired in, every key answers its default, which
// is also what a missing key or an unloaded table gives.
#include <string>

class Localization {
public:
    static std::string Get(const std::string& key, const std::string& defaultText) {
        (void)key;
        return defaultText;
    }
};
