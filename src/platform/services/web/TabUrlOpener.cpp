#include "platform/services/web/TabUrlOpener.h"

#include <emscripten.h>

namespace platform {
namespace {
// noopener: the new tab gets no handle back on the game's page.
EM_JS(void, tiles_open_tab, (const char* url), { window.open(UTF8ToString(url), "_blank", "noopener"); });
}  // namespace

Status TabUrlOpener::Open(const std::string& url) {
    // With noopener the browser hands back no window even when the tab opened: nothing to check.
    tiles_open_tab(url.c_str());
    return Status::Ok();
}

void InstallWebUrlOpener() {
    static TabUrlOpener* opener = new TabUrlOpener();
    if (!UrlOpener::Current()) UrlOpener::SetCurrent(opener);
}

}  // namespace platform
