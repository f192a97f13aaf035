#pragma once
// Opens addresses with the desktop's URL opener program (xdg-open), started directly with the
// address as its one argument: no shell ever reads the address.
#include <string>

#include "platform/services/UrlOpener.h"

namespace platform {

class SpawnUrlOpener : public UrlOpener {
public:
    // The program to run, looked up on PATH; TILES_URL_OPENER overrides the default.
    std::string program;

    SpawnUrlOpener();
    Status Open(const std::string& url) override;
};

// Installs the desktop opener (once; later calls keep it).
void InstallDesktopUrlOpener();

}  // namespace platform
