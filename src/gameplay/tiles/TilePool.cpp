/*
 * Creates tiles from templates, lends them out and takes them back. CachePoolTileForNewGame adopts
 * a theme's templates, drops the idle tiles and fills the short and long queues again. Take serves
 * from a queue and makes a tile when it is empty, and RecycleTile returns one. The start and wrong
 * tiles are single instances kept outside the queues.
 */
#include "gameplay/tiles/TilePool.h"

#include "gameplay/themes/GamePlayThemes.h"
#include "gameplay/tiles/TileLong.h"
#include "gameplay/tiles/TileShort.h"
#include "gameplay/tiles/TileStart.h"
#include "gameplay/tiles/TileWrong.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"

void TilePool::Awake() {
    if (!poolTf) poolTf = node();
}

// With no theme the current templates stay in use, and the idle tiles are still rebuilt from them.
void TilePool::CachePoolTileForNewGame(GamePlayThemes* theme) {
    if (theme) {
        if (auto* t = theme->GetTileData<TileShort>()) _tileShort = t;
        if (auto* t = theme->GetTileData<TileLong>()) _tileLong = t;
        if (auto* t = theme->GetTileData<TileWrong>()) {
            // The old instance is destroyed just before its replacement is made. A theme without
            // this kind of tile leaves the former one in place.
            if (_tileWrong) platform::Destroy(_tileWrong->node());
            _tileWrong = dynamic_cast<TileWrong*>(CreateTile(t, nullptr));
        }
        if (auto* t = theme->GetTileData<TileStart>()) {
            if (_tileStart) platform::Destroy(_tileStart->node());
            _tileStart = dynamic_cast<TileStart*>(CreateTile(t, nullptr));
        }
    }
    // Idle tiles of an earlier game may wear another theme's look.
    DestroyIdle(poolTileShort);
    DestroyIdle(poolTileLong);
    // Runs after both queues are emptied, so the idle tiles all come from the templates now in
    // force.
    for (int i = 0; i < kTilesPerKind; ++i) {
        CreateTile(_tileShort, &poolTileShort);
        CreateTile(_tileLong, &poolTileLong);
    }
}

// Returns null and logs an error when the template, its builder or the built tile is missing. A
// null queue means the caller keeps the tile itself.
TileData* TilePool::CreateTile(const TileData* tileTemplate, TileQueue* queue) {
    if (!tileTemplate || !tileTemplate->builder) {
        platform::Log::Error("TilePool: tile template missing");
        return nullptr;
    }
    platform::Node* n = platform::Templates::Instantiate(tileTemplate->builder, poolTf ? poolTf : node());
    TileData* tile = n ? n->GetComponent<TileData>() : nullptr;
    if (!tile) {
        platform::Log::Error("TilePool: tile template made no tile");
        if (n) platform::Destroy(n);
        return nullptr;
    }
    // The copied builder lets the new tile serve as a template in its turn.
    tile->builder = tileTemplate->builder;
    n->localPosition = platform::Vec3::zero();
    n->localScale = platform::Vec3::one();
    ++created_;
    if (queue) queue->Enqueue(tile);
    return tile;
}

TileData* TilePool::Take(TileQueue& queue, const TileData* tileTemplate) {
    // If creation fails the queue stays empty and Dequeue returns null, the same result that ends
    // the loop in DestroyIdle, so callers must be ready for null.
    if (queue.empty()) CreateTile(tileTemplate, &queue);
    return queue.Dequeue();
}

TileData* TilePool::GetTileShort() { return Take(poolTileShort, _tileShort); }

TileData* TilePool::GetTileLong() { return Take(poolTileLong, _tileLong); }

void TilePool::RecycleTile(TileData* tile) {
    if (!tile) return;
    // The type picks the queue: what is not a TileShort goes to the long one, so this method is
    // meant for short and long tiles.
    if (dynamic_cast<TileShort*>(tile))
        poolTileShort.Enqueue(tile);
    else
        poolTileLong.Enqueue(tile);
    // Moving the tile under the inactive pool node puts it to sleep. Its tap and finish flags stay
    // as they were until the next OnInit clears them.
    tile->node()->SetParent(poolTf ? poolTf : node());
    tile->node()->localPosition = platform::Vec3::zero();
}

void TilePool::DestroyIdle(TileQueue& queue) {
    while (TileData* tile = queue.Dequeue()) platform::Destroy(tile->node());
}
