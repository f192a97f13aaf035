/*
 * Shows each judgement by switching the visual state and replaying a punch and fade on the status
 * node, with the streak label animated the same way through a tween of its own. Start hides the
 * status node, the first shown judgement activates it, and after that only its alpha makes it
 * vanish.
 */
#include "gameplay/hud/PerfectGroup.h"

#include <string>

#include "platform/core/Node.h"
#include "platform/core/Tween.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/Fade.h"
#include "platform/render/Text.h"
#include "ui/VisualState.h"

namespace {

constexpr platform::Vec3 kPunch{0.1f, 0.1f, 0.0f};

// Punch from scale 1, then fade away after a short hold.
template <class Fadeable>
void PunchThenFade(Fadeable* target, ReusableTween& tween) {
    platform::Node* n = target->node();
    // The earlier run is halted before scale and alpha are reset, so a quick second tap punches
    // from full size and full opacity.
    tween.Stop();
    n->localScale = platform::Vec3::one();
    target->SetAlpha(1.0f);
    tween.Play([n, target] {
        platform::Sequence s = platform::Tween::Sequence();
        s.Append(platform::Tween::PunchScale(n, kPunch, 0.15f, 10, 1))
            .AppendInterval(0.5f)
            .Append(platform::Tween::Fade(target, 0.0f, 0.5f));
        return s;
    });
}

}  // namespace

void PerfectGroup::Start() {
    if (status) status->node()->SetActive(false);
    if (combo) combo->SetText("");
}

void PerfectGroup::UpdateStatus(bool isPerfect, int32_t xCombo, bool isShow) {
    if (!isShow) {
        if (combo) combo->SetText("");
        return;
    }
    if (isPerfect) {
        if (visualState) visualState->SetState(1);
        // The first perfect tap of a streak arrives with 0 and punches no number.
        if (xCombo > 0 && combo) {
            combo->SetText("X" + std::to_string(xCombo));
            PunchThenFade(combo, comboTween_);
        }
    } else {
        if (visualState) visualState->SetState(0);
        if (combo) combo->SetText("");
    }
    if (status) {
        if (!status->node()->activeSelf()) status->node()->SetActive(true);
        PunchThenFade(status, statusTween_);
    }
}
