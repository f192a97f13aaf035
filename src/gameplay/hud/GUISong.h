#pragma once
// The title card shown before the first tap: the song's name and the player's best score on it.
// It hides itself when the start tile is released.
#include "platform/core/Component.h"

namespace platform {
class Node;
class Text;
}  // namespace platform
class PlaySession;

class GUISong : public platform::Component {
public:
    platform::Text* songNameUI = nullptr;
    platform::Text* highScoreUI = nullptr;
    platform::Node* bg = nullptr;
    PlaySession* session = nullptr;  // the run played: its song and the best score on it

    void OnEnable() override;
    void OnDisable() override;

    void Show();
    void Hide();
};
