#include "gameplay/tiles/TileStart.h"

#include "platform/core/Node.h"

void TileStart::OnTileUp() {
    OnTileStartUp.Raise();
    node()->SetActive(false);
}
