#pragma once
// The title card shown before the first tap: the song's name and the player's best score on it.
// It hides itself when the start tile is released.
#include <string>

#include "platform/core/Component.h"

namespace platform {
class Node;
class Text;
}  // namespace platform

class GUISong : public platform::Component {
public:
    platform::Text* songNameUI = nullptr;
    platform::Text* highScoreUI = nullptr;
    platform::Node* bg = nullptr;
    // Shown while no session runs (the play screen on its own).
    std::string songNameWithoutSession;

    void OnEnable() override;
    void OnDisable() override;

    void Show();
    void Hide();
};
