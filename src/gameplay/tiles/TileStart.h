#pragma once
// The tile that starts a song: releasing it starts the run, and it hides itself.
#include "gameplay/tiles/TileData.h"

class TileLabel;

class TileStart : public TileData {
public:
    TileLabel* mark = nullptr;  // its word, kept inside the tile's width

    void OnInit(platform::Vec3 position, platform::Vec2 size, const NoteGroup* row, int32_t noteIndex,
                int32_t laneIndex) override;
    void OnTileUp() override;
};
