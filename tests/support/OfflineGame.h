#pragma once
// What every test of the booted game sets around it: no network, no log on the console, the desktop's
// sound decoders (with their cache in the current data directory) and the built content beside the
// program. Enter in SetUp once the data directory is set; Leave in TearDown.
#include <cstdlib>

#include "platform/audio/desktop/DesktopAudio.h"
#include "platform/core/Log.h"
#include "platform/net/HttpRequest.h"
#include "platform/storage/Storage.h"
#include "support/BuiltAsset.h"

inline void EnterOfflineGame() {
    platform::Http::SetForcedOffline(true);
    platform::Log::SetPrinting(false);  // a first start reports the files it does not find
    platform::InstallDesktopAudio(platform::Storage::DataDir());
    setenv("TILES_ASSETS_DIR", BuiltAsset("").c_str(), 1);
}

inline void LeaveOfflineGame() {
    platform::Http::SetForcedOffline(false);
    platform::Log::SetPrinting(true);
    unsetenv("TILES_ASSETS_DIR");
}
