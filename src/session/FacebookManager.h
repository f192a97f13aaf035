#pragma once
// The social login: wraps the social network's SDK (platform::SocialSdk) for start-up, login with
// read permissions, logout and the two Graph reads (the player's profile and the friends list).
// When the SDK reports a logged-in user at start-up, the account is linked to the cloud copy once the
// local profile is loaded.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "online/FBProfile.h"
#include "online/FBProfileFriends.h"
#include "online/FacebookLogin.h"
#include "platform/core/Coroutine.h"
#include "platform/core/SingletonMono.h"

namespace platform {
class SocialSdk;
}

class FacebookManager : public platform::SingletonMono<FacebookManager>, public FacebookLogin {
public:
    static inline const std::vector<std::string> permissions = {"public_profile", "email"};
    static constexpr const char* PICTURE_PATH = "/{0}/picture?type=small";

    // The outcome of the link at start-up; the profile view replaces it.
    std::function<void(bool)> OnLinkFacebookDataToParse = [](bool) {};

    void Awake() override;
    void OnDestroy() override;

    bool IsLoggedIn() const override;
    void Init();
    void FBLogin(std::function<void(const FBProfile*)> callBack) override;
    void FBLogOut() override;
    std::string AccessToken() const override;
    void GetInfoFacebookProfile(std::function<void(const FBProfile*)> callBack);
    void GetListFriendInfo(std::function<void(const FBProfileFriends*)> callback);

    // The player's own small picture: the Graph host and PICTURE_PATH with the linked account's id.
    std::string AvatarUrl() const;
    // Any player's small picture by account id.
    static std::string PictureUrl(const std::string& facebookId);

private:
    void OnInitSuccess();
    platform::Task WaitAndLink();
    static platform::SocialSdk* Sdk();

    std::shared_ptr<char> alive_ = std::make_shared<char>();  // SDK answers skip a gone manager
};
