#pragma once
// The data directory in the browser: a folder of the page's file system kept in IndexedDB (IDBFS).
// Mount loads what an earlier visit stored; afterwards every file change marks the folder dirty and
// the next frame writes it back, one sync at a time (a change during a sync queues another), and
// the page's `pagehide` writes it back once more so a reload or a closed tab loses nothing.
#include <functional>
#include <string>

namespace platform {

class WebStorage {
public:
    // Mounts `dir` (created if needed) and calls `ready` once the stored files are in it.
    static void Mount(const std::string& dir, std::function<void()> ready);
    // Starts a write-back when something changed and none is running; call once per frame.
    static void FlushIfDirty();
    static bool syncing();
    static int syncsCompleted();
};

}  // namespace platform
