#pragma once
// A popup that rises from below the screen over a fading-in background, and drops away on hide.
// Real time: it runs while the game is paused.
#include "platform/core/Math.h"
#include "ui/SceneAnimation.h"

namespace platform {
class CanvasGroup;
}

namespace Tiny {

class BotToTopAnimation : public SceneAnimation {
public:
    platform::CanvasGroup* Background = nullptr;
    platform::CanvasGroup* Panel = nullptr;

    void Awake() override;
    void Show(std::function<void()> callback) override;
    void Hide(std::function<void()> callback) override;

    float animationTime() const { return _animationTime; }

private:
    float _animationTime = 0.5f;
    // As the template left them.
    float _originBGOpacity = 1;
    platform::Vec3 _originPanelPosition;
};

}  // namespace Tiny
