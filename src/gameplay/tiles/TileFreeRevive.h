#pragma once
// The free-revive overlay that a miss can hand its tile to. The continue flow fills it in; until
// then the play loop holds none.
#include "platform/core/Component.h"

class TileData;

class TileFreeRevive : public platform::Component {
public:
    virtual ~TileFreeRevive() = default;
    // Places the overlay on the missed tile.
    virtual void UpdateTile(TileData& tile) = 0;
};
