#pragma once
// The cloud half of the profile store, supplied by the online layer: whether the social login has a
// user, the upload of the live profile, and linking and unlinking the account. Until one is installed
// nobody is logged in and every link fails.
#include <functional>

class UserDataHelper;
struct FBProfile;

class ProfileCloud {
public:
    using ResponseCallback = std::function<void(bool)>;
    virtual ~ProfileCloud() = default;
    virtual bool IsFacebookLoggedIn() const = 0;
    // Called only while the store reports IsLogin().
    virtual void UpdateData(UserDataHelper& store) = 0;

    virtual void LogInWithFacebook(UserDataHelper&, ResponseCallback callback) {
        if (callback) callback(false);
    }
    virtual void FBCallBack(UserDataHelper&, const FBProfile*, ResponseCallback callback) {
        if (callback) callback(false);
    }
    virtual void LinkFacebookDataToParse(UserDataHelper&, ResponseCallback callback) {
        if (callback) callback(false);
    }
    virtual void UnlinkFBAndParse(UserDataHelper& store);
};
