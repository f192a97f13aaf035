#pragma once
// The app-analytics service as the game sees it: a dependency check (and fix), collection on or
// off, the user id, events by name with text parameters, user properties. Back ends:
// MeasurementProtocolAnalytics (the public collection protocol for app streams) and a fake in the
// tests. Everything but FixDependencies' answer is called on the main thread, except
// SetAnalyticsCollectionEnabled and SetUserId, which the dependency answer may call from its thread.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/services/DependencyStatus.h"

namespace platform {

class AnalyticsBackend {
public:
    using Params = std::vector<std::pair<std::string, std::string>>;
    virtual ~AnalyticsBackend() = default;

    // `done` runs on a worker thread with the result.
    virtual void FixDependencies(std::function<void(DependencyStatus)> done) = 0;
    virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    virtual void LogEvent(const std::string& name, const Params& params) = 0;
    virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;
    // Moves pending sends forward; called once per frame on the main thread.
    virtual void Poll() {}
    // Sends what is queued now (the app goes to the background).
    virtual void Flush() {}

    // The back end the game uses; the host installs one at start-up. Null means none.
    static AnalyticsBackend* Current();
    static void SetCurrent(AnalyticsBackend* backend);
};

}  // namespace platform
