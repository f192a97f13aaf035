#include "app/AppOptions.h"

AppOptions& GetAppOptions() {
    static AppOptions options;
    return options;
}

void ApplyAppOptions() {}
