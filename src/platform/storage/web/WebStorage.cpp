/*
 * Ties the data directory to browser storage with two flags: g_dirty for changes not yet handed to
 * a sync, g_syncing for a sync under way. The file hook sets the first, FlushIfDirty() trades it
 * for the second, and the script's callback into tiles_storage_synced() ends the sync.
 */
#include "platform/storage/web/WebStorage.h"

#include <emscripten.h>

#include "platform/core/Log.h"
#include "platform/storage/File.h"
#include "platform/storage/Storage.h"

namespace {
std::function<void()> g_ready;
std::string g_dir;
bool g_dirty = false;
bool g_syncing = false;
int g_syncs = 0;

// clang-format off
EM_JS(void, MountIdb, (const char* dir), {
    const path = UTF8ToString(dir);
    try { FS.mkdirTree(path); } catch (e) {}
    FS.mount(IDBFS, {}, path);
    FS.syncfs(true, function(err) {
        if (err) console.warn('storage: cannot load the stored files', err);
        // Called after a failed load too, so start-up goes on with whatever the folder holds
        // instead of waiting forever.
        Module['_tiles_storage_loaded']();
    });
    // Last chance before the page goes away (reload, tab closed, app switched on a phone).
    window.addEventListener('pagehide', function() { FS.syncfs(false, function() {}); });
});
// clang-format on

// clang-format off
EM_JS(void, SyncIdb, (), {
    FS.syncfs(false, function(err) {
        if (err) console.warn('storage: cannot store the files', err);
        Module['_tiles_storage_synced'](err ? 0 : 1);
    });
});
// clang-format on
}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE void tiles_storage_loaded() {
    if (auto ready = std::move(g_ready)) ready();
}
EMSCRIPTEN_KEEPALIVE void tiles_storage_synced(int ok) {
    g_syncing = false;
    if (ok)
        ++g_syncs;
    else
        g_dirty = true;  // try again on a later frame
}
}

namespace platform {

void WebStorage::Mount(const std::string& dir, std::function<void()> ready) {
    g_dir = dir;
    g_ready = std::move(ready);
    // Set before mounting, so files the ready callback opens resolve inside the mounted folder.
    Storage::SetDataDir(dir);
    File::SetAfterChangeHook([](const std::string& path) {
        if (path.compare(0, g_dir.size(), g_dir) == 0) g_dirty = true;
    });
    MountIdb(dir.c_str());
}

void WebStorage::FlushIfDirty() {
    if (!g_dirty || g_syncing) return;
    // Cleared before the sync starts: a file changed while it runs sets the flag again and gets a
    // sync of its own.
    g_dirty = false;
    g_syncing = true;
    SyncIdb();
}

bool WebStorage::syncing() { return g_syncing; }
int WebStorage::syncsCompleted() { return g_syncs; }

}  // namespace platform
