/*
 * Fits the start tile's label to 80 percent of the tile's width, and on release raises its event
 * before hiding the node.
 */
#include "gameplay/tiles/TileStart.h"

#include "gameplay/tiles/TileLabel.h"
#include "platform/core/Node.h"

void TileStart::OnInit(platform::Vec3 position, platform::Vec2 size, const NoteGroup* row, int32_t noteIndex,
                       int32_t laneIndex) {
    TileData::OnInit(position, size, row, noteIndex, laneIndex);
    if (mark) mark->SetMaxWidth(size.x * 0.8f);
}

void TileStart::OnTileUp() {
    OnTileStartUp.Raise();
    node()->SetActive(false);
}
