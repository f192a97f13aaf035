/*
 * Keeps the process-wide options in one object, created on first use, and carries them over to the
 * platform layer.
 */
#include "app/AppOptions.h"

#include "platform/core/Log.h"
#include "platform/crypto/desktop/OpenSslCrypto.h"
#include "platform/net/HttpRequest.h"
#include "platform/services/desktop/SpawnUrlOpener.h"
#include "platform/storage/Storage.h"

AppOptions& GetAppOptions() {
    static AppOptions options;
    return options;
}

void ApplyAppOptions() {
    platform::InstallDesktopCrypto();
    platform::InstallDesktopUrlOpener();
    platform::Log::SetPrintLevel(GetAppOptions().verbose ? platform::LogLevel::Debug
                                                         : platform::LogLevel::Warning);
    if (!GetAppOptions().dataDir.empty()) platform::Storage::SetDataDir(GetAppOptions().dataDir);
    // Only switches offline mode on; without the flag the current setting is left alone.
    if (GetAppOptions().offline) platform::Http::SetForcedOffline(true);
}
