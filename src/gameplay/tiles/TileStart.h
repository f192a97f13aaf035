#pragma once
// The tile that starts a song: releasing it starts the run, and it hides itself.
#include "gameplay/tiles/TileData.h"

class TileStart : public TileData {
public:
    void OnTileUp() override;
};
