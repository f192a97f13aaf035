#pragma once
// The player's picture and name with a login button. The most recently started view is the one the
// start-up link refreshes.
#include <memory>

#include "platform/core/Component.h"

namespace platform {
class Node;
class Text;
}  // namespace platform
class AvatarBox;

class ViewProfile : public platform::Component {
public:
    AvatarBox* avatarBox = nullptr;
    platform::Text* nameTxt = nullptr;
    platform::Node* loginButton = nullptr;  // optional: hidden while an account is linked

    void Start() override;
    void Refresh();
    void BtnLoginFB_Click();
    void OnFBLogin(bool isSuccess);

    // The "NOTICE" popup of a failed login.
    static void ShowLoginFailed();

private:
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};
