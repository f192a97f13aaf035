/*
 * Builds alpha tweens for sprites, graphics and canvas groups through one template that needs only
 * alpha() and SetAlpha().
 */
#include "platform/render/Fade.h"

#include "platform/render/CanvasGroup.h"
#include "platform/render/Graphic.h"
#include "platform/render/SpriteRenderer.h"

namespace platform::Tween {
namespace {
// The lambdas hold the bare pointer and do not keep the component alive; it is also passed as
// target and link.
template <class C>
TweenHandle FadeOf(C* c, float endAlpha, float duration) {
    return To<float>([c] { return c->alpha(); }, [c](float a) { c->SetAlpha(a); }, endAlpha, duration)
        .SetTarget(c)
        .SetLink(c);
}
}  // namespace

TweenHandle Fade(SpriteRenderer* r, float endAlpha, float duration) { return FadeOf(r, endAlpha, duration); }
TweenHandle Fade(Graphic* g, float endAlpha, float duration) { return FadeOf(g, endAlpha, duration); }
TweenHandle Fade(CanvasGroup* g, float endAlpha, float duration) { return FadeOf(g, endAlpha, duration); }

}  // namespace platform::Tween
