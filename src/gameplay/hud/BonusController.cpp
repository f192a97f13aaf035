/*
 * Places a single reusable bonus tile beside chart rows and handles its collection. CheckBonusTile
 * counts placed rows and, when enough have passed and a random draw succeeds, puts the tile in
 * another lane at the row's height. From there it is either collected, by the player or by auto
 * mode, or removed by Update below the screen. The tile's active state marks it as in use, so no
 * second bonus is placed until it is hidden again.
 */
#include "gameplay/hud/BonusController.h"

#include <string>

#include "content/RemoteConfigService.h"
#include "gameplay/tiles/AlignCamera.h"
#include "gameplay/tiles/GamePlayCtrl.h"
#include "gameplay/tiles/TileBonus.h"
#include "gameplay/tiles/TilePool.h"
#include "platform/core/Node.h"
#include "platform/core/Random.h"
#include "platform/core/Tween.h"
#include "platform/render/Camera.h"
#include "platform/render/Text.h"
#include "session/PlaySession.h"

GamePlayCtrl* BonusController::Ctrl() const { return gamePlayCtrl ? gamePlayCtrl : GamePlayCtrl::instance; }

// Prefers the controller's own field over the global one; the result may be null, so callers check
// it.
AlignCamera* BonusController::Field() const {
    GamePlayCtrl* ctrl = Ctrl();
    return ctrl && ctrl->alignCamera ? ctrl->alignCamera : AlignCamera::instance;
}

void BonusController::Start() {
    // Stays null without a pool or if the pool's tile is of another type; rows are then counted
    // but no bonus is placed.
    if (tilePool) tileBonus = dynamic_cast<TileBonus*>(tilePool->GetTileBonus());
    if (tileBonus) tileBonus->node()->SetActive(false);
    if (collectDiamondGroup) collectDiamondGroup->SetActive(false);
    if (collectDiamondText) collectDiamondText->SetText("0");
    if (RemoteConfigService::Instance)
        percent = RemoteConfigService::Instance->remoteConfig.bonusDiamondPercent;
}

void BonusController::OnDestroy() {
    if (tileBonus) tileBonus->OnCollect.Remove(this);
}

void BonusController::CheckBonusTile(TileData& tile, int32_t noteIndex, int32_t lane) {
    // Counted even for rows that cannot get a bonus. With the defaults the 50th row is the first
    // candidate; a failed draw leaves the count alone, so each following row draws again until one
    // succeeds.
    ++bonusCount;
    if (noteIndex < startBonusIndex || bonusCount < distanceBonusIndex) return;
    if (!tileBonus || tileBonus->node()->activeSelf()) return;
    // percent is a fraction: 0.25 succeeds for draws 0 to 249, a quarter of them, and 0 never
    // does.
    if (!Roll(percent, platform::Random::Range(0, 1000))) return;
    bonusCount = 0;

    platform::Node* n = tileBonus->node();
    if (tilePoolParent) n->SetParent(tilePoolParent, false);
    // Lane 3 gives (3 + 2) % 4 = 1. The lane must not be negative, as the result indexes the
    // field's lanes.
    const int32_t bonusLane = BonusLane(lane);
    AlignCamera* field = Field();
    const float x = field ? field->lanes[static_cast<size_t>(bonusLane)] : tile.node()->position().x;
    tileBonus->OnInit({x, tile.GetHeight(), 0.0f}, tile.GetSize(), tile.noteData, noteIndex, bonusLane);
    GamePlayCtrl* ctrl = Ctrl();
    tileBonus->cameraTarget = ctrl && ctrl->gameCamera ? ctrl->gameCamera : tile.cameraTarget;
    n->SetActive(true);
    // Added at each placement and removed on collection or removal, so handlers do not pile up on
    // the reused tile.
    tileBonus->OnCollect.Add(this, [this](TileBonus& b) { OnDiamondCollect(b); });
}

bool BonusController::IsActiveTileBonus() const { return tileBonus && tileBonus->node()->activeSelf(); }

void BonusController::RemoveBonusTile() {
    if (!tileBonus) return;
    tileBonus->node()->SetActive(false);
    tileBonus->OnCollect.Remove(this);
}

void BonusController::Update() {
    if (!IsActiveTileBonus()) return;
    AlignCamera* field = Field();
    if (!field || !field->bottom) return;
    // In auto mode the bonus taps itself on the hit line, as the track's tiles do.
    GamePlayCtrl* ctrl = Ctrl();
    // The isTapped check matters because a collected tile stays active during its animation and
    // would otherwise be tapped again every frame.
    if (ctrl && ctrl->isAutoMode && !tileBonus->isTapped && field->musicLine &&
        tileBonus->GetHeight() <= field->musicLine->position().y) {
        const platform::Vec3 at = tileBonus->node()->position();
        tileBonus->OnTileTap(ctrl->gameCamera ? ctrl->gameCamera->WorldToScreenPoint(at) : at);
        return;
    }
    // Compares the top edge, so the tile goes only when all of it is below the screen.
    if (tileBonus->GetTopTile() < field->bottom->position().y) RemoveBonusTile();
}

void BonusController::OnDiamondCollect(TileBonus& bonus) {
    bonus.OnCollect.Remove(this);
    // camParent moves with the camera, so the track's scrolling does not carry the tile away while
    // it animates. The next placement moves it back under tilePoolParent.
    if (camParent) bonus.node()->SetParent(camParent, true);
    TileBonus* b = &bonus;
    bonus.DoCollect([b] { b->node()->SetActive(false); });

    // Pops in with the first diamond only, since nothing here hides the group again. The scale is
    // zeroed before activation so it is not seen at full size first.
    if (collectDiamondGroup && !collectDiamondGroup->activeSelf()) {
        platform::Tween::Kill(collectDiamondGroup);
        collectDiamondGroup->localScale = platform::Vec3::zero();
        collectDiamondGroup->SetActive(true);
        platform::Tween::Scale(collectDiamondGroup, 1.0f, 0.25f).SetEase(platform::Ease::OutBack);
    }
    if (collectDiamondText && session)
        collectDiamondText->SetText(std::to_string(session->Record().diamondCollected));
}
