/*
 * Provides the background fade shared by popup animations, replacing a running fade.
 */
#include "ui/SceneAnimation.h"

#include "platform/core/Tween.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/Fade.h"

namespace Tiny {

void SceneAnimation::FadeGroup(platform::CanvasGroup* group, float from, float to, float seconds) {
    if (!group) return;
    platform::Tween::Kill(group);
    // Jumps to the start value, wherever an interrupted fade had stopped.
    group->SetAlpha(from);
    platform::Tween::Fade(group, to, seconds).SetUpdate(platform::Unscaled);
}

}  // namespace Tiny
