#pragma once
// "Leaderboard": the global ranking and the player's friends, one tab each. Both lists are asked for
// every time the screen becomes active; the first answer hides the loading indicator.
#include <memory>

#include "platform/screens/ScreenController.h"

namespace platform {
class Node;
class Text;
class Toggle;
}  // namespace platform
class LeaderboardScrollView;

class LeaderboardController : public platform::ScreenController {
public:
    LeaderboardScrollView* scrollCtrl = nullptr;
    LeaderboardScrollView* friendsScrollList = nullptr;
    platform::Node* loading = nullptr;
    platform::Text* indexMeText = nullptr;
    platform::Text* nameText = nullptr;
    platform::Toggle* globalBtn = nullptr;
    platform::Toggle* friendBtn = nullptr;
    platform::Node* friendList = nullptr;
    platform::Node* globalList = nullptr;

    void OnEnable() override;
    void OnToggleClick();

private:
    std::shared_ptr<char> alive_ = std::make_shared<char>();  // answers skip a screen that is gone
};
