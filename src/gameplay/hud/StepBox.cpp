/*
 * Swaps the icon's picture according to the step's type and punches it when the step is reached;
 * without an icon both methods do nothing.
 */
#include "gameplay/hud/StepBox.h"

#include "platform/core/Node.h"
#include "platform/core/Tween.h"
#include "platform/render/Image.h"

void StepBox::ResetStep() {
    if (!icon) return;
    icon->sprite = type == TYPE::STAR ? starDeactive : crownDeactive;
    punch_.Stop();
    icon->node()->localScale = VectorOne;
}

void StepBox::Active() {
    if (!icon) return;
    icon->sprite = type == TYPE::STAR ? starActive : crownActive;
    platform::Node* n = icon->node();
    // A punch cut short would otherwise leave its scale behind.
    punch_.Stop();
    n->localScale = VectorDefault;
    punch_.Play([this, n] {
        return platform::Tween::PunchScale(n, punchScale, 0.25f, 10, 1).SetLoops(2, platform::LoopType::Yoyo);
    });
}
