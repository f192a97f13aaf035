#pragma once
// Keeps the tiles of a game and hands them out: short and long tiles are recycled through two
// queues, the start and wrong-lane tiles are single instances. Tiles are never destroyed during a
// game; a queue that runs dry grows by one tile.
#include "gameplay/tiles/TileData.h"
#include "gameplay/tiles/TileQueue.h"
#include "platform/core/Component.h"

class GamePlayThemes;
class TileStart;
class TileWrong;

class TilePool : public platform::Component {
public:
    TileData* _tileShort = nullptr;  // template of short tiles: the scene's, until a theme gives one
    TileData* _tileLong = nullptr;   // template of long tiles, likewise
    // Parent of every idle tile, best inactive so they sleep; the pool's node when unset.
    platform::Node* poolTf = nullptr;
    TileWrong* _tileWrong = nullptr;
    TileStart* _tileStart = nullptr;
    TileData* _tileBonus = nullptr;  // the bonus tile of the scene, when it has one
    TileQueue poolTileShort{15};
    TileQueue poolTileLong{15};

    static constexpr int kTilesPerKind = 7;

    void Awake() override;

    // Once per game, with the loaded theme (none: keep the current templates): takes the theme's
    // templates, makes the game's start and wrong tiles and seven idle tiles of each kind.
    void CachePoolTileForNewGame(GamePlayThemes* theme);

    // A copy of the template under the pool, in `queue` when given. Null when the template is
    // missing or builds no tile.
    TileData* CreateTile(const TileData* tileTemplate, TileQueue* queue);

    TileData* GetTileShort();
    TileData* GetTileLong();
    TileWrong* GetTileWrong() const { return _tileWrong; }
    TileStart* GetTileStart() const { return _tileStart; }
    TileData* GetTileBonus() const { return _tileBonus; }

    // Back to its queue (short tiles to the short queue, every other tile to the long one), under the
    // pool node.
    void RecycleTile(TileData* tile);

    // Tiles made by this pool so far (idle or in use), for tests and diagnostics.
    int tilesCreated() const { return created_; }

private:
    TileData* Take(TileQueue& queue, const TileData* tileTemplate);
    void DestroyIdle(TileQueue& queue);

    int created_ = 0;
};
