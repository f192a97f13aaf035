/*
 * Fetches configuration values in steps driven by Poll on the main thread. Fetch only queues its
 * completion under lock_; Poll then sends one request for all who wait, reads the answer into
 * fetched_ and calls them through Finish. New values stay out of sight until Activate copies them
 * to active_, which Keys and GetString read.
 */
#include "platform/services/RestRemoteConfig.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/core/Environment.h"
#include "platform/core/Log.h"
#include "platform/net/HttpRequest.h"
#include "platform/serial/Json.h"
#include "platform/storage/Storage.h"

namespace platform {

RestRemoteConfig::Settings RestRemoteConfig::SettingsFromEnvironment() {
    Settings s;
    s.fetchUrl = EnvText("TILES_REMOTE_CONFIG_URL");
    s.apiKey = EnvText("TILES_REMOTE_CONFIG_API_KEY");
    s.appId = EnvText("TILES_REMOTE_CONFIG_APP_ID");
    return s;
}

RestRemoteConfig::RestRemoteConfig(Settings settings) : settings_(std::move(settings)) {}

RestRemoteConfig::~RestRemoteConfig() {
    if (request_) request_->Abort();
}

DependencyStatus RestRemoteConfig::CheckDependencies() {
    return settings_.fetchUrl.empty() ? DependencyStatus::UnavailableMissing : DependencyStatus::Available;
}

void RestRemoteConfig::FixDependencies(std::function<void(DependencyStatus)> done) {
    // A missing endpoint is a deployment setting; nothing here can fix it. The answer still comes
    // from another thread, as callers expect of this call.
    const DependencyStatus status = CheckDependencies();
    // The thread captures the callback and a copy of the status, not `this`, so it may outlive
    // this object.
    std::thread([done = std::move(done), status] { done(status); }).detach();
}

void RestRemoteConfig::Fetch(double cacheExpirationSeconds, std::function<void(FetchOutcome)> done) {
    std::lock_guard<std::mutex> guard(lock_);
    cacheExpiration_ = cacheExpirationSeconds;
    queued_.push_back(std::move(done));
}

// Either answers the waiting fetches at once, from the cache or with a failure, or moves a single
// request along over several frames. Fetches that arrive while it is in flight join waiting_ and
// end with the same answer.
void RestRemoteConfig::Poll() {
    {
        // The lock covers only this hand-over. Completions run later without it, so they may call
        // Fetch again without a deadlock.
        std::lock_guard<std::mutex> guard(lock_);
        for (auto& d : queued_) waiting_.push_back(std::move(d));
        queued_.clear();
    }
    if (waiting_.empty()) return;
    if (!request_) {
        if (settings_.fetchUrl.empty()) {
            status_ = LastFetchStatus::Failure;
            Finish(FetchOutcome::Faulted);
            return;
        }
        // A negative time means no fetch has succeeded yet. With a last fetch at 100 s, an
        // expiration of 3600 and the clock at 200, the age of 100 is young enough and nothing is
        // sent; an expiration of 0 always sends.
        if (lastFetchTime_ >= 0 && SteadySeconds() - lastFetchTime_ < cacheExpiration_) {
            status_ = LastFetchStatus::Success;  // the cached values are still young enough
            Finish(FetchOutcome::Completed);
            return;
        }
        Json body = Json::object();
        body["appInstanceId"] =
            settings_.appInstanceId.empty() ? Storage::DeviceUniqueIdentifier() : settings_.appInstanceId;
        if (!settings_.appId.empty()) body["appId"] = settings_.appId;
        body["appVersion"] = TILES_VERSION;
        request_ = HttpRequest::PostBody(settings_.fetchUrl, body.dump(), "application/json");
        request_->SetTimeout(settings_.timeoutSeconds);
        if (!settings_.apiKey.empty()) request_->SetHeader("X-Goog-Api-Key", settings_.apiKey);
        status_ = LastFetchStatus::Pending;
        request_->Send();
    }
    if (!request_->isDone()) return;

    // Taken out of the member first, so every exit below leaves request_ empty and the next fetch
    // can start a new request.
    auto request = std::move(request_);
    if (request->isNetworkError() || request->isHttpError()) {
        Log::Warning("Remote config fetch: " + request->error());
        status_ = LastFetchStatus::Failure;
        Finish(FetchOutcome::Faulted);
        return;
    }
    auto answer = ParseJsonText(request->text());
    if (!answer || !answer->is_object()) {
        Log::Warning("Remote config fetch: the answer is not a JSON object");
        status_ = LastFetchStatus::Failure;
        Finish(FetchOutcome::Faulted);
        return;
    }
    const std::string state = answer->value("state", "");
    const platform::Json* entries = answer->find("entries");
    if (state == "NO_CHANGE") {
        // The values fetched last time still hold.
    } else if (state == "NO_TEMPLATE" || state == "EMPTY_CONFIG") {
        // An empty configuration is news too: once activated, it removes the old values.
        fetched_.clear();
        fresh_ = true;
    } else if (entries && entries->is_object()) {
        fetched_.clear();
        // Strings are kept without their quotes and other values as their JSON text, so the number
        // 5 becomes "5" and true becomes "true".
        for (const auto& [key, value] : entries->items())
            fetched_.emplace_back(key, value.is_string() ? value.get<std::string>() : value.dump());
        fresh_ = true;
    } else if (state != "UPDATE") {
        Log::Warning("Remote config fetch: unexpected state \"" + state + "\"");
        status_ = LastFetchStatus::Failure;
        Finish(FetchOutcome::Faulted);
        return;
    } else {
        // The state is UPDATE but there is no entries object, which is taken as an empty
        // configuration.
        fetched_.clear();
        fresh_ = true;
    }
    // Reached on success only, NO_CHANGE included, so a failed fetch does not make the cached
    // values look younger.
    lastFetchTime_ = SteadySeconds();
    status_ = LastFetchStatus::Success;
    Finish(FetchOutcome::Completed);
}

// The list is moved out before the calls, so a completion that re-enters cannot change it during
// the loop. Callers set status_ first, so completions can read how the fetch went.
void RestRemoteConfig::Finish(FetchOutcome outcome) {
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& done : waiting)
        if (done) done(outcome);
}

LastFetchStatus RestRemoteConfig::lastFetchStatus() { return status_; }

// Copies rather than moves, so fetched_ still holds the values when a later answer is NO_CHANGE. A
// second call without a new fetch returns false.
bool RestRemoteConfig::Activate() {
    if (!fresh_) return false;
    active_ = fetched_;
    fresh_ = false;
    return true;
}

std::vector<std::string> RestRemoteConfig::Keys() {
    std::vector<std::string> keys;
    keys.reserve(active_.size());
    for (const auto& [k, v] : active_) keys.push_back(k);
    return keys;
}

// A missing key and an empty value both give "".
std::string RestRemoteConfig::GetString(const std::string& key) {
    for (const auto& [k, v] : active_)
        if (k == key) return v;
    return "";
}

}  // namespace platform
