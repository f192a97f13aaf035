#include "app/AppOptions.h"

#include "platform/net/HttpRequest.h"
#include "platform/storage/Storage.h"

AppOptions& GetAppOptions() {
    static AppOptions options;
    return options;
}

void ApplyAppOptions() {
    if (!GetAppOptions().dataDir.empty()) platform::Storage::SetDataDir(GetAppOptions().dataDir);
    if (GetAppOptions().offline) platform::Http::SetForcedOffline(true);
}
