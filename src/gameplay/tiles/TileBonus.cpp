/*
 * Carries a bonus tile from placement to collection. OnInit resets it, a tap counts one diamond in
 * the session and raises OnCollect, and DoCollect plays the fade and punch before it reports back
 * through its callback.
 */
#include "gameplay/tiles/TileBonus.h"

#include "platform/core/Node.h"
#include "platform/render/Fade.h"
#include "platform/render/SpriteRenderer.h"
#include "session/PlaySession.h"

void TileBonus::OnInit(platform::Vec3 position, platform::Vec2 size, const NoteGroup* row, int32_t noteIndex,
                       int32_t laneIndex) {
    (void)size;
    // The base OnInit is not called because it would overwrite the sprite's size; the shared
    // fields are therefore set here by hand, and a field newly reset in the base needs the same
    // here.
    node()->SetPosition(position);
    isTapped = false;
    isFinish = false;
    noteData = row;
    note_index = noteIndex;
    lane = laneIndex;
    if (sprite) tileSize = sprite->DrawSize();
    if (collectText) collectText->SetActive(false);
    if (sprite) sprite->SetAlpha(1.0f);
}

void TileBonus::OnTileTap(platform::Vec3 point) {
    // The base sets isTapped, after which OnPointerDown refuses further touches, so one placement
    // counts one diamond.
    TileData::OnTileTap(point);
    if (session) session->Record().diamondCollected += 1;
    OnCollect.Raise(*this);
}

void TileBonus::DoCollect(std::function<void()> callback) {
    collectTween.Kill();
    if (sprite) {
        sprite->SetAlpha(1.0f);
        // The fade is linked to the sprite: if the tile is destroyed first, the callback never runs.
        collectTween = platform::Tween::Fade(sprite, 0.0f, 0.15f)
                           .SetDelay(0.15f)
                           .OnComplete([this, cb = std::move(callback)] {
                               // The handle is cleared before the callback, which may then start a
                               // new collection without its tween being wiped.
                               collectTween = {};
                               if (cb) cb();
                           });
        // A punch cut off midway could leave the node off scale, so it is stopped and the scale
        // reset before the next one.
        platform::Tween::Kill(sprite->node());
        sprite->node()->localScale = platform::Vec3::one();
        platform::Tween::PunchScale(sprite->node(), {1.0f, 1.0f, 0.0f}, 0.15f, 10, 1);
    } else if (callback) {
        callback();
    }
    if (collectText) collectText->SetActive(true);
}
