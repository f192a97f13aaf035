#pragma once
// Remote configuration over the service's REST fetch protocol: POST {"appInstanceId":...} to the
// fetch endpoint, answer {"entries":{key:value,...},"state":"UPDATE"|"NO_CHANGE"|"NO_TEMPLATE"|...}.
// Configured by deployment settings; without an endpoint the service reports itself unavailable.
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/services/RemoteConfigBackend.h"

namespace platform {

class HttpRequest;

class RestRemoteConfig : public RemoteConfigBackend {
public:
    struct Settings {
        std::string fetchUrl;  // empty: unavailable
        std::string apiKey;    // sent as the X-Goog-Api-Key header, never in the URL or the log
        std::string appId;
        std::string appInstanceId;  // empty: the device identifier
        float timeoutSeconds = 10;
    };
    // TILES_REMOTE_CONFIG_URL, TILES_REMOTE_CONFIG_API_KEY, TILES_REMOTE_CONFIG_APP_ID.
    static Settings SettingsFromEnvironment();

    explicit RestRemoteConfig(Settings settings);
    ~RestRemoteConfig() override;

    DependencyStatus CheckDependencies() override;
    void FixDependencies(std::function<void(DependencyStatus)> done) override;
    void Fetch(double cacheExpirationSeconds, std::function<void(FetchOutcome)> done) override;
    LastFetchStatus lastFetchStatus() override;
    bool Activate() override;
    std::vector<std::string> Keys() override;
    std::string GetString(const std::string& key) override;
    void Poll() override;

private:
    using Entries = std::vector<std::pair<std::string, std::string>>;
    void Finish(FetchOutcome outcome);

    Settings settings_;
    std::mutex lock_;  // guards the queued fetches: Fetch may come from any thread
    std::vector<std::function<void(FetchOutcome)>> queued_;

    std::vector<std::function<void(FetchOutcome)>> waiting_;  // main thread from here on
    std::shared_ptr<HttpRequest> request_;
    LastFetchStatus status_ = LastFetchStatus::Pending;
    Entries fetched_, active_;
    bool fresh_ = false;  // fetched values not yet activated
    double lastFetchTime_ = -1;
    double cacheExpiration_ = 0;
};

}  // namespace platform
