/*
 * Runs the common tile set-up first, then starts the punch animation, so each placement plays it
 * afresh.
 */
#include "gameplay/tiles/TileWrong.h"

#include "platform/core/Node.h"
#include "platform/render/SpriteRenderer.h"

void TileWrong::OnInit(platform::Vec3 position, platform::Vec2 size, const NoteGroup* row, int32_t noteIndex,
                       int32_t laneIndex) {
    TileData::OnInit(position, size, row, noteIndex, laneIndex);
    WrongTap();
    if (sprite) sprite->SetAlpha(0.5f);
}

void TileWrong::WrongTap() {
    // A punch still running is stopped and the scale reset, so repeated calls don't build on a
    // half-finished scale.
    animation.Kill();
    node()->localScale = platform::Vec3::one();
    // Unscaled: it plays while the game is paused for the continue screen.
    animation = platform::Tween::PunchScale(node(), platform::Vec3(0.12f, 0.06f, 0), 0.4f, 8, 0.6f)
                    .SetUpdate(platform::Unscaled);
}
