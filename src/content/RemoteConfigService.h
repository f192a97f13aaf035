#pragma once
// Keeps the current remote configuration: at creation the stored copy (or the built-in one, or the
// defaults), then the values of one fetch from the remote configuration service, applied, stored for
// the next start and announced with OnFetchCompleted.
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "content/RemoteConfig.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/SingletonMono.h"
#include "platform/services/RemoteConfigBackend.h"

class RemoteConfigService : public platform::SingletonMono<RemoteConfigService> {
public:
    static constexpr const char* REMOTE_CONFIG_FILENAME = "remote_config.txt";

    static inline platform::Event<const RemoteConfig&> OnFetchCompleted;
    // The one instance under the name the game uses for this service.
    static inline RemoteConfigService*& Instance = instance;

    // A built-in JSON copy set up with the scene; preferred over the built-in resource.
    std::optional<std::string> localConfig;
    bool initCompleted = false;
    // True once it is known that this process gets no fetched values: no service configured, its
    // dependencies not fixable, or an answer without any value. Start-up stops waiting then.
    bool fetchUnavailable = false;
    RemoteConfig remoteConfig;

    // The back end defaults to RemoteConfigBackend::Current() when none is given.
    explicit RemoteConfigService(platform::RemoteConfigBackend* backend = nullptr) : backend_(backend) {}
    // The built-in configuration alone: no stored copy, no back end, no fetch. For tools that play on
    // their own and must give the same run on every machine.
    struct BuiltInOnly {};
    explicit RemoteConfigService(BuiltInOnly) : backend_(nullptr), builtInOnly_(true) {}

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void OnSecondInstance() override;

    void Init();
    void ApplyLocalConfig();
    static std::optional<RemoteConfig> LoadResources();
    void FetchConfig();
    void OnFetchComplete(platform::FetchOutcome outcome);
    void ApplyRemoteConfig();

    // Reads the JSON form, starting from the defaults; none for text that is not a configuration.
    static std::optional<RemoteConfig> Read(const std::string& text);

private:
    static void StartFetch(platform::RemoteConfigBackend& backend, std::weak_ptr<RemoteConfigService*> alive);

    platform::RemoteConfigBackend* backend_;
    bool builtInOnly_ = false;
    // Completions from other threads check this before touching the service.
    std::shared_ptr<RemoteConfigService*> alive_ = std::make_shared<RemoteConfigService*>(this);
    // Set by the dependency fix's worker thread when no fetch will come.
    std::shared_ptr<std::atomic<bool>> fixFailed_ = std::make_shared<std::atomic<bool>>(false);
};
