#pragma once
// Fades of the drawing components, built on Tween::To: the component is the tween's target (so
// Tween::Kill(component) stops it) and its link (the tween dies with it).
#include "platform/core/Tween.h"

namespace platform {

class SpriteRenderer;
class Graphic;
class CanvasGroup;

namespace Tween {
TweenHandle Fade(SpriteRenderer* renderer, float endAlpha, float duration);
TweenHandle Fade(Graphic* graphic, float endAlpha, float duration);  // Image, Text
TweenHandle Fade(CanvasGroup* group, float endAlpha, float duration);
}  // namespace Tween

}  // namespace platform
