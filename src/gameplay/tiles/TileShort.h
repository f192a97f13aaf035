#pragma once
// A one-touch tile: finished the moment it is tapped.
#include "gameplay/tiles/TileData.h"

class TileShort : public TileData {
public:
    void OnTileTap(platform::Vec3 point) override {
        TileData::OnTileTap(point);
        OnTileFinish();
    }
};
