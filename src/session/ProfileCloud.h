#pragma once
// The cloud half of the profile store, supplied by the online layer: whether the social login has a
// user, and the upload of the live profile. Until one is installed nobody is logged in.
class UserDataHelper;

class ProfileCloud {
public:
    virtual ~ProfileCloud() = default;
    virtual bool IsFacebookLoggedIn() const = 0;
    // Called only while the store reports IsLogin().
    virtual void UpdateData(UserDataHelper& store) = 0;
};
