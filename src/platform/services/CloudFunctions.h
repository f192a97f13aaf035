#pragma once
// The cloud backend as the game sees it: call a named cloud function with a map of parameters and
// get its result (a JSON value) or an error. Back ends: ParseRestClient (Parse's REST protocol, a
// worker thread per call slot, desktop), ParseHttpClient (the same protocol over the engine's web
// requests: the browser) and an in-process fake in the tests.
#include <functional>
#include <optional>
#include <string>

#include "platform/serial/Json.h"

namespace platform {

// Where the backend is and how the game identifies itself to it: deployment settings of the build
// (TILES_CLOUD_URL, TILES_CLOUD_APP_ID, TILES_CLOUD_CLIENT_KEY), each overridable by the environment
// variable of the same name.
struct CloudSettings {
    std::string serverURL;  // up to and including the mount path, e.g. https://host/parse
    std::string applicationId;
    std::string clientKey;  // sent as a header only; never logged
    float timeoutSeconds = 15;

    static CloudSettings FromBuild();
};

struct CloudError {
    int code = 0;         // the backend's error code; 0 when it gave none (transport, 403, time-out)
    long httpStatus = 0;  // 0 when no answer arrived
    std::string message;
};

// Either a result or an error.
struct CloudAnswer {
    std::optional<Json> result;
    CloudError error;
    bool ok() const { return result.has_value(); }
};

class CloudFunctions {
public:
    using Done = std::function<void(CloudAnswer)>;
    virtual ~CloudFunctions() = default;

    // The backend client's own start-up: which backend and which keys. Calls made before it fail.
    virtual void Initialize(const CloudSettings& settings) = 0;
    // Main thread. `params` is a JSON object; `done` runs exactly once, on a worker thread or on the
    // main thread in a later frame (a back end may run it on the calling thread for a call that
    // cannot start), so callers hand it to gc::MainThread. Every call is sent on its own.
    virtual void CallFunction(const std::string& name, Json params, Done done) = 0;
    // The app went to the background or came back.
    virtual void OnPause(bool /*paused*/) {}

    // The client the game uses; the host installs one at start-up. Null means none.
    static CloudFunctions* Current();
    static void SetCurrent(CloudFunctions* client);
};

}  // namespace platform
