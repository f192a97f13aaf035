/*
 * Gives tiles their shared touch and state handling. An accepted pointer-down reaches the virtual
 * OnTileTap, which marks the tile and raises the class-wide event; subclasses extend these steps
 * and call back into the base. OnInit clears the state so that a pooled tile can be used again.
 */
#include "gameplay/tiles/TileData.h"

#include "platform/core/Node.h"
#include "platform/render/SpriteRenderer.h"

using platform::Vec2;
using platform::Vec3;

void TileData::OnPointerDown(platform::PointerEventData& e) {
    if (isTapped) return;
    // A refused touch leaves isTapped false, so a later touch can still take the tile.
    if (CanHit && !CanHit(*this)) return;
    OnTileTap(Vec3(e.position.x, e.position.y, 0));
}

void TileData::OnPointerUp(platform::PointerEventData& e) {
    (void)e;
    // Releases are passed on even for an untapped tile, so an override has to check the state
    // itself, as TileLong does.
    OnTileUp();
}

void TileData::OnInit(Vec3 position, Vec2 size, const NoteGroup* row, int32_t noteIndex, int32_t laneIndex) {
    node()->SetPosition(position);
    if (sprite) sprite->size = size;
    isTapped = false;
    isFinish = false;
    noteData = row;
    note_index = noteIndex;
    lane = laneIndex;
    tileSize = size;
    ResetStateTile();
}

void TileData::OnTileTap(Vec3 point) {
    (void)point;
    // Set before the event, so listeners already see the tile as tapped.
    isTapped = true;
    OnTileTapped.Raise(*this);
}

void TileData::OnTileFinish() {
    // Listeners run before the tile is dimmed and still read isFinish as false.
    OnTileFinished.Raise(*this);
    if (sprite) sprite->SetAlpha(0.2f);
    isFinish = true;
}

void TileData::ResetStateTile() {
    if (sprite) sprite->SetAlpha(1.0f);
}

float TileData::GetHeight() const { return node()->position().y; }

// The sprite's current height wins over the size given at OnInit: a bottom edge at 9.6 and a
// sprite 4.8 high give 14.4.
float TileData::GetTopTile() const { return GetHeight() + (sprite ? sprite->size.y : tileSize.y); }
