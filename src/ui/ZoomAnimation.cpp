/*
 * Runs two tweens side by side on the panel, a scale on its node and a fade on its CanvasGroup,
 * next to a separate background fade. Awake stores the opacities that Show fades up to and Hide
 * fades down from. The callback hangs on the panel's fade, the longer of the two; without a panel
 * it is called at once.
 */
#include "ui/ZoomAnimation.h"

#include "platform/core/Node.h"
#include "platform/core/Tween.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/Fade.h"

namespace Tiny {
namespace {
// With an animation time of 0.25 s the scale takes 0.2 s.
constexpr float kScaleShare = 0.8f;  // the scale ends before the fade
}  // namespace

void ZoomAnimation::Awake() {
    if (Background) _originBGOpacity = Background->alpha();
    if (Panel) _originPanelOpacity = Panel->alpha();
}

void ZoomAnimation::Show(std::function<void()> callback) {
    FadeGroup(Background, 0, _originBGOpacity, _animationTime);
    if (!Panel) {
        if (callback) callback();
        return;
    }
    platform::Node* panel = Panel->node();
    // The scale is keyed by the node and the fade by the CanvasGroup, so stopping a running Hide
    // takes both calls.
    platform::Tween::Kill(panel);
    platform::Tween::Kill(Panel);
    panel->localScale = platform::Vec3{0, 0, 0};
    platform::Tween::Scale(panel, 1.0f, kScaleShare * _animationTime)
        .SetEase(platform::Ease::OutBack)
        .SetUpdate(platform::Unscaled);
    Panel->SetAlpha(0);
    platform::Tween::Fade(Panel, _originPanelOpacity, _animationTime)
        .SetUpdate(platform::Unscaled)
        .OnComplete(std::move(callback));
}

void ZoomAnimation::Hide(std::function<void()> callback) {
    FadeGroup(Background, _originBGOpacity, 0, _animationTime);
    if (!Panel) {
        if (callback) callback();
        return;
    }
    platform::Node* panel = Panel->node();
    platform::Tween::Kill(panel);
    platform::Tween::Kill(Panel);
    panel->localScale = platform::Vec3::one();
    platform::Tween::Scale(panel, 0.0f, kScaleShare * _animationTime)
        .SetEase(platform::Ease::InBack)
        .SetUpdate(platform::Unscaled);
    Panel->SetAlpha(_originPanelOpacity);
    platform::Tween::Fade(Panel, 0, _animationTime)
        .SetUpdate(platform::Unscaled)
        .OnComplete(std::move(callback));
}

}  // namespace Tiny
