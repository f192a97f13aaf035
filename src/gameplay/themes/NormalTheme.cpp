#include "gameplay/themes/NormalTheme.h"

#include "platform/core/Node.h"
#include "platform/core/Tween.h"
#include "platform/render/Fade.h"
#include "platform/render/SpriteRenderer.h"

void NormalTheme::OnEnable() {
    GamePlayThemes::OnEnable();
    nextPhaseView = bg2;
}

void NormalTheme::OnStarChange(int star) {
    if (!nextPhaseView) return;
    if (star == 1) {
        nextPhaseView->sprite = star1;
        if (effectStar1) effectStar1->SetActive(true);
    } else if (star == 4) {
        nextPhaseView->sprite = crow1;
        if (effectCrown1) effectCrown1->SetActive(true);
    } else {
        return;
    }
    platform::SpriteRenderer* view = nextPhaseView;
    platform::SpriteRenderer* other = Other(view);
    // A phase change during the last one's fade: that fade ends where it is, the new one takes over.
    platform::Tween::Kill(view);
    if (other) platform::Tween::Kill(other);
    const bool wasShown = view->node()->activeSelf();
    view->node()->SetActive(true);
    platform::TweenHandle fade;
    if (view->sortingOrder > (other ? other->sortingOrder : 0)) {
        // The upper picture fades in over the lower one.
        if (!wasShown) view->SetAlpha(0.0f);
        fade = platform::Tween::Fade(view, 1.0f, fadeSeconds);
    } else if (other) {
        // The lower picture is revealed as the upper one fades out.
        view->SetAlpha(1.0f);
        fade = platform::Tween::Fade(other, 0.0f, fadeSeconds);
    }
    fade.OnComplete([this, view] {
        platform::SpriteRenderer* next = Other(view);
        if (next) {
            next->node()->SetActive(false);
            next->SetAlpha(1.0f);
        }
        nextPhaseView = next;
    });
}
