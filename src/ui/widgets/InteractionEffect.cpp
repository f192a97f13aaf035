/*
 * Tweens the node to targetScale on a press and back to originScale on release or exit.
 * doingEffect marks a press in progress, so an exit followed by a release starts only one return.
 */
#include "ui/widgets/InteractionEffect.h"

#include "platform/core/Node.h"

void InteractionEffect::Awake() { originScale = node()->localScale; }

void InteractionEffect::OnEnable() {
    // An object disabled mid-press would otherwise come back still shrunk.
    node()->localScale = originScale;
    doingEffect = false;
    currentTween.Kill();
    currentTween = {};
}

void InteractionEffect::OnPointerDown(platform::PointerEventData& e) {
    (void)e;
    DoEffect();
}
void InteractionEffect::OnPointerUp(platform::PointerEventData& e) {
    (void)e;
    ResetEffect();
}
void InteractionEffect::OnPointerExit(platform::PointerEventData& e) {
    (void)e;
    ResetEffect();
}

void InteractionEffect::DoEffect() {
    if (effectType == Type::None) return;
    doingEffect = true;
    // A press during the return animation starts from wherever the object is.
    platform::Tween::Kill(node());
    currentTween = platform::Tween::Scale(node(), targetScale, duration);
}

void InteractionEffect::ResetEffect() {
    if (!doingEffect || effectType == Type::None) return;
    currentTween.Kill();
    currentTween = {};
    // This tween is not kept in currentTween, which is why DoEffect kills by node.
    platform::Tween::Scale(node(), originScale, duration);
    doingEffect = false;
}
