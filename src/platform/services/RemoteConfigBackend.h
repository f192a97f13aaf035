#pragma once
// The remote configuration service as the game sees it: a dependency check (and fix), a fetch,
// the status of the last fetch, activation of fetched values, and the active values as strings by
// key, in the order the service lists them. Back ends: RestRemoteConfig (the service's REST fetch
// protocol) and an in-process fake in the tests.
#include <functional>
#include <string>
#include <vector>

#include "platform/services/DependencyStatus.h"

namespace platform {

enum class LastFetchStatus { Success, Failure, Pending };

// How a fetch task ended (not whether it brought values: see lastFetchStatus()).
enum class FetchOutcome { Completed, Cancelled, Faulted };

class RemoteConfigBackend {
public:
    virtual ~RemoteConfigBackend() = default;

    // Any thread.
    virtual DependencyStatus CheckDependencies() = 0;
    // Tries to make the dependencies available; `done` runs on a worker thread with the result.
    virtual void FixDependencies(std::function<void(DependencyStatus)> done) = 0;
    // Fetches fresh values, using none cached for longer than `cacheExpirationSeconds`. May be called
    // from any thread; `done` may run on any thread.
    virtual void Fetch(double cacheExpirationSeconds, std::function<void(FetchOutcome)> done) = 0;

    // Main thread.
    virtual LastFetchStatus lastFetchStatus() = 0;
    // Makes the last fetched values the active ones; false when there was nothing new.
    virtual bool Activate() = 0;
    virtual std::vector<std::string> Keys() = 0;
    virtual std::string GetString(const std::string& key) = 0;
    // Moves pending work forward; called once per frame on the main thread.
    virtual void Poll() {}

    // The back end the game uses; the host installs one at start-up. Null means none.
    static RemoteConfigBackend* Current();
    static void SetCurrent(RemoteConfigBackend* backend);
};

}  // namespace platform
