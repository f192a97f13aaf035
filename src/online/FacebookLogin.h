#pragma once
// What the cloud sync needs of the Facebook service: whether a user is logged in, a login that hands
// over the player's profile (none on any failure), and a logout. Callbacks run on the main thread.
#include <functional>
#include <string>

#include "online/FBProfile.h"

class FacebookLogin {
public:
    virtual ~FacebookLogin() = default;
    virtual bool IsLoggedIn() const = 0;
    virtual void FBLogin(std::function<void(const FBProfile*)> callBack) = 0;
    virtual void FBLogOut() = 0;
    // The logged-in user's token, sent with a link so the backend can check who it is; empty when
    // the service has none. Never logged.
    virtual std::string AccessToken() const { return {}; }
};
