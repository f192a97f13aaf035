#pragma once
// Opens addresses in a new browser tab.
#include "platform/services/UrlOpener.h"

namespace platform {

class TabUrlOpener : public UrlOpener {
public:
    Status Open(const std::string& url) override;
};

void InstallWebUrlOpener();

}  // namespace platform
