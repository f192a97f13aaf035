#pragma once
// App analytics over the public Measurement Protocol for app streams: events are queued, and sent
// in batches of at most 25 per POST ({"app_instance_id", "user_id", "events":[{"name","params"}]})
// through the engine's web requests, which never block a frame. One request at a time; a failed
// batch is dropped with a warning (analytics is best effort). Without an endpoint, an app id and
// a secret the service reports itself unavailable and sends nothing.
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "platform/services/AnalyticsBackend.h"

namespace platform {

class HttpRequest;

class MeasurementProtocolAnalytics : public AnalyticsBackend {
public:
    static constexpr size_t kMaxEventsPerRequest = 25;

    struct Settings {
        std::string endpoint;       // the collect address; empty: unavailable
        std::string firebaseAppId;  // the app stream's id
        std::string apiSecret;      // sent in the query, as the protocol asks; never logged
        std::string appInstanceId;  // empty: from the device identifier
        double flushSeconds = 2;    // the oldest queued event waits at most this long
        size_t maxQueued = 1000;    // beyond this the oldest events are dropped
        float timeoutSeconds = 10;
    };
    // TILES_ANALYTICS_ENDPOINT, TILES_ANALYTICS_APP_ID, TILES_ANALYTICS_SECRET.
    static Settings SettingsFromEnvironment();

    explicit MeasurementProtocolAnalytics(Settings settings);
    ~MeasurementProtocolAnalytics() override;

    DependencyStatus CheckDependencies() const;
    void FixDependencies(std::function<void(DependencyStatus)> done) override;
    void SetAnalyticsCollectionEnabled(bool enabled) override;
    void SetUserId(const std::string& userId) override;
    void LogEvent(const std::string& name, const Params& params) override;
    void SetUserProperty(const std::string& name, const std::string& value) override;
    void Poll() override;
    void Flush() override;

    // Events waiting to be sent, and batches sent and acknowledged so far (for tests and tools).
    size_t queued() const;
    size_t batchesDelivered() const { return delivered_; }

private:
    struct Event {
        std::string name;
        Params params;
        double queuedAt = 0;
    };
    void SendNext();

    Settings settings_;
    mutable std::mutex lock_;  // collection flag and user id may be set from the dependency thread
    bool enabled_ = false;
    std::string userId_;
    std::deque<Event> queue_;
    Params userProperties_;
    size_t dropped_ = 0;

    std::shared_ptr<HttpRequest> request_;  // main thread
    bool flushNow_ = false;
    size_t delivered_ = 0;
};

// The names the protocol accepts: a letter first, then letters, digits and '_', at most 40
// characters. Values are cut to 100 characters.
bool IsValidAnalyticsName(const std::string& name);

}  // namespace platform
