/*
 * Runs the timed revive offer over a missed tile. UpdateTile places the overlay and starts the
 * countdown, and Update lowers the timer and closes the arc through SetFill. While the offer is
 * shown it listens to the class-wide tap event: a tap spends one item, and running out of time
 * raises OnCancelRevive. Both endings hide the overlay and stop the countdown.
 */
#include "gameplay/tiles/TileFreeRevive.h"

#include <algorithm>

#include "gameplay/tiles/TileData.h"
#include "online/AnalyticHelper.h"
#include "platform/core/Node.h"
#include "platform/core/Time.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"
#include "session/PlaySession.h"

void TileFreeRevive::Awake() {
    // Hidden until a miss hands it a tile.
    Show(false);
}

// The event is static and outlives this component, and its listener captures `this`, so it must be
// removed here and in OnDestroy.
void TileFreeRevive::OnDisable() { TileData::OnTileTapped.Remove(this); }

void TileFreeRevive::OnDestroy() { TileData::OnTileTapped.Remove(this); }

bool TileFreeRevive::IsShown() const {
    return spriteRenderer && spriteRenderer->node()->activeSelf() && spriteRenderer->isActiveAndEnabled();
}

void TileFreeRevive::Show(bool on) {
    if (spriteRenderer) spriteRenderer->node()->SetActive(on);
    if (heart) heart->SetActive(on);
    // Removing first keeps repeated calls of Show(true) at one subscription; two would spend two
    // items on one tap.
    TileData::OnTileTapped.Remove(this);
    if (on) TileData::OnTileTapped.Add(this, [this](TileData& tile) { OnTileTapped(tile); });
}

void TileFreeRevive::UpdateTile(TileData& tile) {
    const platform::Vec3 at = tile.node()->position();
    const float width = tile.sprite ? tile.sprite->DrawSize().x : tile.tileSize.x;
    // The tile's position is its bottom edge and the overlay is placed by its centre: a bottom
    // edge at 10 gives 10 + 2.4 = 12.4.
    posTile = {at.x, at.y + kTileHeight / 2};
    scaleTile = {width, kTileHeight};
    if (spriteRenderer) {
        platform::Node* n = spriteRenderer->node();
        n->SetPosition({posTile.x, posTile.y, at.z});
        n->localScale = {scaleTile.x, scaleTile.y, 1};
    }
    // Cancels the arc node's stretch so the heart keeps its proportions. With a width of 2.5, the
    // local x scale is 0.25 / 2.5 = 0.1, and 0.1 * 2.5 is 0.25 again. A zero width is skipped to
    // avoid dividing by it.
    if (heart && width > 0) heart->localScale = {kHeartSize / width, kHeartSize / kTileHeight, 1};
    timer = timeToFill;
    isCountdown = true;
    SetFill(0);
    Show(true);
    // A touch already down (the one that missed) is not a new one.
    pressesSeen_ = platform::InputSystem::Get().firstTouchPresses();
}

void TileFreeRevive::Update() {
    if (!IsShown() || !isCountdown || !(timer > 0) || isFinished) return;
    const uint64_t presses = platform::InputSystem::Get().firstTouchPresses();
    const bool touchBegan = presses != pressesSeen_;
    pressesSeen_ = presses;
    // A touch beside the tile hurries the offer along by a whole second.
    timer -= touchBegan ? 1.0f : platform::Time::deltaTime;
    if (timer <= 0) {
        timer = 0;
        // Listeners are called while the overlay is still shown and the countdown flag still set;
        // both are cleared right after.
        OnCancelRevive.Raise();
        Show(false);
        isCountdown = false;
    }
    // With 2 of 5 seconds left the arc is (1 - 0.4) * 360 = 216 degrees; at timeout it reaches
    // 360.
    SetFill((1.0f - std::clamp(timer / timeToFill, 0.0f, 1.0f)) * 360.0f);
}

void TileFreeRevive::SetFill(float value) {
    if (!spriteRenderer || !spriteRenderer->sharedMaterial) return;
    std::shared_ptr<platform::Material> material = spriteRenderer->sharedMaterial;
    if (material->HasProperty("_Arc2") && material->GetFloat("_Arc2") == value) return;
    fill = value;
    material->SetFloat("_Arc2", value);
    spriteRenderer->sharedMaterial = material;
}

void TileFreeRevive::OnTileTapped(TileData& tile) {
    (void)tile;
    if (!IsShown()) return;
    if (session) session->MinusFreeRevive(1);
    // Hiding also unsubscribes, so further taps spend nothing until the next offer.
    Show(false);
    isCountdown = false;
    AnalyticHelper::Log(AnalyticHelper::EventName::FREE_REVIVE_CLICK);
}
