#include "gameplay/tiles/DemoPlayer.h"

#include <algorithm>

#include "gameplay/chart/GamePlayConfig.h"
#include "gameplay/tiles/AlignCamera.h"
#include "gameplay/tiles/GamePlayCtrl.h"
#include "gameplay/tiles/LaneTouch.h"
#include "gameplay/tiles/TileData.h"
#include "gameplay/tiles/TileLong.h"
#include "platform/core/Node.h"

void DemoPlayer::Update() {
    if (!ctrl || !touch || !ctrl->alignCamera || !ctrl->alignCamera->musicLine) return;
    // Let go of what is done: short tiles the frame after their touch, long ones at their end (or
    // when they left the track some other way).
    for (size_t lane = 0; lane < held_.size(); ++lane) {
        TileData* t = held_[lane];
        if (!t) continue;
        const bool onTrack =
            std::find(ctrl->tileActives.begin(), ctrl->tileActives.end(), t) != ctrl->tileActives.end();
        const auto* longTile = dynamic_cast<TileLong*>(t);
        if (!onTrack || !t->isTapped || t->isFinish || (longTile && longTile->isTileUpped)) {
            touch->Release(static_cast<int32_t>(lane));
            held_[lane] = nullptr;
        }
    }
    if (ctrl->gameState != GameState::Playing && ctrl->gameState != GameState::Ready) return;
    const float hitY = ctrl->alignCamera->musicLine->position().y;
    for (TileData* t : ctrl->tileActives) {
        if (t->isTapped || t->lane < 0 || t->lane > 3) continue;
        const float height = t->GetTopTile() - t->GetHeight();
        // The perfect moment: the middle of the first tile length (or of a shorter tile) on the line.
        const float moment = hitY - std::min(GamePlayConfig::LIMIT_PERFECT, height * 0.5f);
        // A tile rewound to the line after a miss stands exactly on its moment, give or take rounding.
        if (t->GetHeight() > moment + 1e-3f) continue;
        const auto lane = static_cast<size_t>(t->lane);
        if (held_[lane] == t) continue;  // pressed already, refused: wait for the release
        touch->Press(t->lane);
        held_[lane] = t;
    }
}
