/*
 * Awake picks a starting configuration from local copies, then asks the back end for remote
 * values. The fetch may finish on another thread, so StartFetch passes its outcome through
 * gc::MainThread, and OnFetchComplete and ApplyRemoteConfig run on the main thread. Callbacks hold
 * a weak reference to alive_ instead of the service, which may be destroyed before they run.
 * Update polls the back end and picks up a failure flag set by the dependency fix.
 */
#include "content/RemoteConfigService.h"

#include "content/BuiltinAssets.h"
#include "content/MainThread.h"
#include "content/XLoader.h"
#include "platform/core/Log.h"
#include "platform/serial/Json.h"

using platform::DependencyStatus;
using platform::FetchOutcome;
using platform::LastFetchStatus;
using platform::Log;

void RemoteConfigService::OnSecondInstance() {
    Log::Warning("RemoteConfigService should have only 1 instance!");
}

void RemoteConfigService::Awake() {
    SingletonMono::Awake();
    if (!IsTheInstance()) return;
    // Returns before a back end is chosen, so backend_ stays null and Update has nothing to poll.
    // Configuration is complete at once, without OnFetchCompleted being raised.
    if (builtInOnly_) {
        std::optional<RemoteConfig> builtIn = LoadResources();
        remoteConfig = builtIn ? std::move(*builtIn) : RemoteConfig{};
        initCompleted = true;
        return;
    }
    if (!backend_) backend_ = platform::RemoteConfigBackend::Current();
    initCompleted = false;
    Init();
}

void RemoteConfigService::OnDestroy() {
    *alive_ = nullptr;
    // alive_ is nulled before this: a fetch result still queued for the main thread then finds a
    // null pointer and does nothing.
    SingletonMono::OnDestroy();
}

void RemoteConfigService::Update() {
    if (!IsTheInstance()) return;
    if (*fixFailed_) fetchUnavailable = true;
    if (backend_) backend_->Poll();
}

void RemoteConfigService::Init() {
    // Applied before the back end is looked at, so there is a usable configuration whatever
    // becomes of the fetch.
    ApplyLocalConfig();
    if (!backend_) {
        Log::Error(std::string("Could not resolve all Firebase dependencies: ") +
                   platform::ToString(DependencyStatus::UnavailableMissing));
        fetchUnavailable = true;
        return;
    }
    if (backend_->CheckDependencies() == DependencyStatus::Available) {
        FetchConfig();
        return;
    }
    // The fix ends on a worker thread: from there only the back end is touched, never the service.
    std::weak_ptr<RemoteConfigService*> alive = alive_;
    // Copied to locals so that the callback captures these values and not this.
    platform::RemoteConfigBackend* backend = backend_;
    std::shared_ptr<std::atomic<bool>> fixFailed = fixFailed_;
    backend_->FixDependencies([alive, backend, fixFailed](DependencyStatus status) {
        if (status == DependencyStatus::Available) {
            // StartFetch is static for this call: it needs the back end and the weak reference,
            // not a live service.
            StartFetch(*backend, alive);
            return;
        }
        Log::Error(std::string("Could not resolve all Firebase dependencies: ") + platform::ToString(status));
        *fixFailed = true;  // read by Update on the main thread; outlives the service if need be
    });
}

std::optional<RemoteConfig> RemoteConfigService::Read(const std::string& text) {
    if (text.empty()) return std::nullopt;
    auto config = platform::FromJsonText<RemoteConfig>(text);
    if (!config) return std::nullopt;
    // Out-of-range values are repaired, not refused, so the text still yields a configuration.
    config->CheckValues();
    return std::move(*config);
}

void RemoteConfigService::ApplyLocalConfig() {
    // The stored copy from an earlier fetch comes first. If it is missing or cannot be read, the
    // built-in sources below are tried.
    if (auto stored = XLoader::LoadFile(REMOTE_CONFIG_FILENAME, true)) {
        if (auto config = Read(*stored)) {
            remoteConfig = std::move(*config);
            return;
        }
    }
    // A localConfig that is set but unreadable leads to the defaults, not to the built-in
    // resource.
    std::optional<RemoteConfig> builtIn = localConfig ? Read(*localConfig) : LoadResources();
    remoteConfig = builtIn ? std::move(*builtIn) : RemoteConfig{};
}

std::optional<RemoteConfig> RemoteConfigService::LoadResources() {
    auto text = BuiltinAssets::LoadText(BuiltinAssets::LoadManifest().remoteConfig);
    if (!text || text->empty()) return std::nullopt;
    return Read(*text);
}

void RemoteConfigService::FetchConfig() { StartFetch(*backend_, alive_); }

void RemoteConfigService::StartFetch(platform::RemoteConfigBackend& backend,
                                     std::weak_ptr<RemoteConfigService*> alive) {
    // Zero cache expiration: always ask the service. The answer is handled on the main thread.
    backend.Fetch(0, [alive](FetchOutcome outcome) {
        // The outcome is captured by value because the action runs later, in the dispatcher's next
        // pass.
        gc::MainThread::Do([alive, outcome] {
            auto self = alive.lock();
            // Both checks are needed: lock() fails once the service's members are gone, and the
            // inner pointer is null from OnDestroy on.
            if (self && *self) (*self)->OnFetchComplete(outcome);
        });
    });
}

void RemoteConfigService::OnFetchComplete(FetchOutcome outcome) {
    // A fetch that did not complete leaves the current configuration and both start-up flags
    // unchanged.
    if (outcome != FetchOutcome::Completed) {
        Log::Debug("Fetch Firebase RemoteConfig is FAILED!");
        return;
    }
    switch (backend_->lastFetchStatus()) {
        case LastFetchStatus::Success:
            // Activation comes before ApplyRemoteConfig reads the keys and values.
            backend_->Activate();
            ApplyRemoteConfig();
            break;
        case LastFetchStatus::Failure:
            Log::Debug("Latest Fetch failed.");
            break;
        case LastFetchStatus::Pending:
            Log::Debug("Latest Fetch call still pending.");
            break;
    }
}

void RemoteConfigService::ApplyRemoteConfig() {
    const std::vector<std::string> keys = backend_->Keys();
    if (keys.empty()) {
        // Nothing to apply, and nothing more will come: the current configuration stays.
        Log::Debug("Remote config: the fetch brought no values");
        fetchUnavailable = true;
        return;
    }
    // Each remote value is the JSON text of its member, pasted in as it is.
    std::string text = "{";
    // Keys a and b with values 5 and [1] give {"a":5,"b":[1], and the last comma is then removed.
    // There is at least one key here, so that comma exists.
    for (const std::string& key : keys) text += "\"" + key + "\":" + backend_->GetString(key) + ",";
    text.pop_back();
    text += "}";

    auto config = platform::FromJsonText<RemoteConfig>(text);
    // One malformed value makes the whole text unreadable; the current configuration and the
    // stored copy then stay as they were.
    if (!config) {
        Log::Error("Remote config not applied: " + config.error());
        return;
    }
    // Checked here and again whenever the stored copy is read back.
    config->CheckValues();
    remoteConfig = std::move(*config);
    // The text is stored as received, before any repair, which is why Read checks the values
    // again.
    XLoader::SaveFile(text, REMOTE_CONFIG_FILENAME, true);
    initCompleted = true;
    // Raised last, so listeners find remoteConfig and initCompleted already up to date.
    OnFetchCompleted.Raise(remoteConfig);
}
