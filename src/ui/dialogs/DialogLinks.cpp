/*
 * Picks each web address from the environment or, failing that, from the build's macro, and passes
 * addresses on to the platform's URL opener.
 */
#include "ui/dialogs/DialogLinks.h"

#include "platform/core/Environment.h"
#include "platform/core/Log.h"
#include "platform/services/UrlOpener.h"

#ifndef TILES_PRIVACY_URL
#define TILES_PRIVACY_URL ""
#endif
#ifndef TILES_TERMS_URL
#define TILES_TERMS_URL ""
#endif
#ifndef TILES_STORE_URL
#define TILES_STORE_URL ""
#endif

namespace {
std::string LinkSetting(const char* name, const char* built) {
    std::string v = platform::EnvText(name);
    // A variable set to an empty text counts as unset, so it cannot blank a built-in address.
    return v.empty() ? built : v;
}
}  // namespace

DialogLinks DialogLinks::FromSettings() {
    return {LinkSetting("TILES_PRIVACY_URL", TILES_PRIVACY_URL),
            LinkSetting("TILES_TERMS_URL", TILES_TERMS_URL), LinkSetting("TILES_STORE_URL", TILES_STORE_URL)};
}

void OpenLink(const std::string& url) {
    if (auto st = platform::OpenURL(url); !st) platform::Log::Warning("cannot open link: " + st.error());
}
