/*
 * Assembles the cloud settings, environment before built-in values, and holds the pointer to the
 * installed client.
 */
#include "platform/services/CloudFunctions.h"

#include <atomic>
#include <cstdlib>

// Set by the build (cache variables of the same names); the browser compile check has none.
#ifndef TILES_CLOUD_URL
#define TILES_CLOUD_URL ""
#endif
#ifndef TILES_CLOUD_APP_ID
#define TILES_CLOUD_APP_ID ""
#endif
#ifndef TILES_CLOUD_CLIENT_KEY
#define TILES_CLOUD_CLIENT_KEY ""
#endif

namespace platform {

namespace {

// Atomic, so one thread may read it while another installs a client. It does not own the client,
// which must outlive its use here.
std::atomic<CloudFunctions*> current{nullptr};

std::string Setting(const char* name, const char* built) {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv(name); env && *env) return env;
    return built;
}

}  // namespace

CloudSettings CloudSettings::FromBuild() {
    CloudSettings s;
    s.serverURL = Setting("TILES_CLOUD_URL", TILES_CLOUD_URL);
    s.applicationId = Setting("TILES_CLOUD_APP_ID", TILES_CLOUD_APP_ID);
    s.clientKey = Setting("TILES_CLOUD_CLIENT_KEY", TILES_CLOUD_CLIENT_KEY);
    if (const char* env = std::getenv("TILES_CLOUD_TIMEOUT"); env && *env) {
        const float t = std::strtof(env, nullptr);
        // strtof gives 0 for text without a number, so such text, zero and negatives keep the
        // default.
        if (t > 0) s.timeoutSeconds = t;
    }
    return s;
}

CloudFunctions* CloudFunctions::Current() { return current.load(); }
void CloudFunctions::SetCurrent(CloudFunctions* client) { current.store(client); }

}  // namespace platform
