#pragma once
// A popup that grows out of its centre while it fades in over a fading-in background, and shrinks
// away on hide. Real time: it runs while the game is paused.
#include "ui/SceneAnimation.h"

namespace platform {
class CanvasGroup;
}

namespace Tiny {

class ZoomAnimation : public SceneAnimation {
public:
    platform::CanvasGroup* Background = nullptr;
    platform::CanvasGroup* Panel = nullptr;

    void Awake() override;
    void Show(std::function<void()> callback) override;
    void Hide(std::function<void()> callback) override;

    float animationTime() const { return _animationTime; }

private:
    float _animationTime = 0.25f;
    float _originBGOpacity = 1;
    float _originPanelOpacity = 1;
};

}  // namespace Tiny
