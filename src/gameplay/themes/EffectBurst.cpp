/*
 * Restarts its animation on every enable, and a burst ends by deactivating its own node, which
 * readies it for the next showing.
 */
#include "gameplay/themes/EffectBurst.h"

#include "platform/core/Node.h"
#include "platform/core/Tween.h"
#include "platform/render/Fade.h"
#include "platform/render/SpriteRenderer.h"

void EffectBurst::OnEnable() {
    platform::Node* n = node();
    // Tweens left from an earlier showing would otherwise compete with the new ones.
    platform::Tween::Kill(n);
    if (sprite) platform::Tween::Kill(sprite);
    if (lasting) {
        if (!sprite) return;
        sprite->SetAlpha(0.0f);
        // By default the fade-in takes 0.6 + 1.2 = 1.8 seconds.
        platform::Tween::Fade(sprite, 1.0f, growSeconds + fadeSeconds);
        return;
    }
    n->localScale = platform::Vec3::one() * startScale;
    if (sprite) sprite->SetAlpha(1.0f);
    platform::Sequence s = platform::Tween::Sequence();
    s.Append(platform::Tween::Scale(n, 1.0f, growSeconds).SetEase(platform::Ease::OutBack));
    s.AppendInterval(holdSeconds);
    if (sprite) s.Append(platform::Tween::Fade(sprite, 0.0f, fadeSeconds));
    s.SetLink(n).OnComplete([n] { n->SetActive(false); });
}
