#pragma once
// Stands in for the Facebook service until the social login lands: a login hands over the profile
// it was given (none when it has none, as a refused login would).
#include <optional>

#include "online/FacebookLogin.h"

class StandInFacebook : public FacebookLogin {
public:
    std::optional<FBProfile> profile;  // who logs in; none: the login fails
    bool loggedIn = false;
    int logOuts = 0;

    bool IsLoggedIn() const override { return loggedIn; }
    void FBLogin(std::function<void(const FBProfile*)> callBack) override {
        loggedIn = profile.has_value();
        if (callBack) callBack(profile ? &*profile : nullptr);
    }
    void FBLogOut() override {
        loggedIn = false;
        ++logOuts;
    }
};
