#include "gameplay/tiles/TileLong.h"

#include <algorithm>
#include <cmath>

#include "gameplay/tiles/TileLabel.h"
#include "platform/core/Node.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"

using platform::Vec2;
using platform::Vec3;

int32_t TileLong::BonusForHeight(float height) {
    const float lengths = height / 4.8f - 1.0f;
    const auto n = static_cast<int32_t>(std::nearbyint(lengths));
    return std::clamp(n, 1, 10);
}

void TileLong::OnInit(Vec3 position, Vec2 size, const NoteGroup* row, int32_t noteIndex, int32_t laneIndex) {
    TileData::OnInit(position, size, row, noteIndex, laneIndex);
    if (fill) fill->size = Vec2(size.x, 0.001f);
    if (tail) tail->size = Vec2(1.3f, size.y - touchVision - 2.4f);
    isTileUpped = false;
    if (scoreTM) scoreTM->SetText({});
}

void TileLong::OnTileTap(Vec3 point) {
    posTaped = point;
    GrowFill();
    TileData::OnTileTap(point);
}

void TileLong::Update() {
    if (!isTapped || isFinish || isTileUpped) return;
    const float height = sprite ? sprite->size.y : tileSize.y;
    // Judged on last frame's fill, so the finish comes one frame after the fill reaches the top.
    if (fill && fill->size.y >= height)
        OnTileFinish();
    else
        GrowFill();
}

void TileLong::GrowFill() {
    if (!fill || !cameraTarget) return;
    // The same screen point lies further up the tile as the camera climbs: the fill follows a finger
    // held still.
    const Vec3 world = cameraTarget->ScreenToWorldPoint(posTaped);
    const Vec3 local = node()->InverseTransformPoint(world);
    const float height = sprite ? sprite->size.y : tileSize.y;
    // Drawn within the tile; a finger below the tile leaves a sliver.
    fill->size = Vec2(fill->size.x, std::clamp(local.y + touchVision, 0.001f, std::max(height, 0.001f)));
}

void TileLong::OnTileUp() {
    if (isTapped && !isTileUpped && !isFinish) isTileUpped = true;
}

void TileLong::OnTileFinish() {
    if (tail) tail->size = Vec2(0, 0);
    if (fill) fill->size = Vec2(0, 0);
    TileData::OnTileFinish();
    const float height = sprite ? sprite->size.y : tileSize.y;
    if (scoreTM) {
        scoreTM->node()->localPosition = Vec3(0, height, scoreTM->node()->localPosition.z);
        scoreTM->SetBonus(BonusForHeight(height));
    }
}
