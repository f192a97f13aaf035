/*
 * Slides a popup's panel up into place and back down while its background fades alongside. Awake
 * records the resting position and opacity, and both directions start from those values, so it has
 * to run before the first Show or Hide.
 */
#include "ui/BotToTopAnimation.h"

#include "platform/core/Node.h"
#include "platform/core/Tween.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/Fade.h"

namespace Tiny {
namespace {
constexpr float kShowFrom = 1000;  // units below the panel's place
constexpr float kHideTo = 5000;
}  // namespace

void BotToTopAnimation::Awake() {
    if (Background) _originBGOpacity = Background->alpha();
    if (Panel) _originPanelPosition = Panel->node()->localPosition;
}

void BotToTopAnimation::Show(std::function<void()> callback) {
    FadeGroup(Background, 0, _originBGOpacity, _animationTime);
    if (!Panel) {
        // Without a panel there is no slide to wait for, so the caller is answered at once.
        if (callback) callback();
        return;
    }
    platform::Node* panel = Panel->node();
    // Stops a slide still running from an earlier call, which would otherwise fight over the same
    // position.
    platform::Tween::Kill(panel);
    panel->localPosition = _originPanelPosition - platform::Vec3{0, kShowFrom, 0};
    platform::Tween::LocalMoveY(panel, _originPanelPosition.y, _animationTime)
        .SetEase(platform::Ease::OutBack)
        .SetUpdate(platform::Unscaled)
        .OnComplete(std::move(callback));
}

void BotToTopAnimation::Hide(std::function<void()> callback) {
    FadeGroup(Background, _originBGOpacity, 0, _animationTime);
    if (!Panel) {
        if (callback) callback();
        return;
    }
    platform::Node* panel = Panel->node();
    platform::Tween::Kill(panel);
    panel->localPosition = _originPanelPosition;
    // The callback waits for this slide, not for the fade.
    platform::Tween::LocalMoveY(panel, _originPanelPosition.y - kHideTo, _animationTime)
        .SetEase(platform::Ease::InSine)
        .SetUpdate(platform::Unscaled)
        .OnComplete(std::move(callback));
}

}  // namespace Tiny
