#pragma once
// An in-process remote configuration service: the test sets what the dependency check, the fix and
// the fetch report, and when the fetch ends (from a worker thread, as the real one does).
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/services/RemoteConfigBackend.h"

class FakeRemoteConfig : public platform::RemoteConfigBackend {
public:
    platform::DependencyStatus dependencies = platform::DependencyStatus::Available;
    platform::DependencyStatus afterFix = platform::DependencyStatus::Available;
    platform::FetchOutcome outcome = platform::FetchOutcome::Completed;
    platform::LastFetchStatus status = platform::LastFetchStatus::Success;
    std::vector<std::pair<std::string, std::string>> values;  // in the order the service lists them

    int fetchCount = 0;
    double lastCacheExpiration = -1;
    int fixCount = 0;

    platform::DependencyStatus CheckDependencies() override { return dependencies; }
    void FixDependencies(std::function<void(platform::DependencyStatus)> done) override {
        ++fixCount;
        dependencies = afterFix;
        std::thread([done = std::move(done), s = afterFix] { done(s); }).join();
    }
    void Fetch(double cacheExpirationSeconds, std::function<void(platform::FetchOutcome)> done) override {
        std::lock_guard<std::mutex> guard(lock_);
        ++fetchCount;
        lastCacheExpiration = cacheExpirationSeconds;
        pending_ = std::move(done);
    }
    bool fetchPending() {
        std::lock_guard<std::mutex> guard(lock_);
        return static_cast<bool>(pending_);
    }
    // Ends the open fetch on a worker thread.
    void CompleteFetch() {
        std::function<void(platform::FetchOutcome)> done;
        {
            std::lock_guard<std::mutex> guard(lock_);
            done = std::exchange(pending_, {});
        }
        if (done) std::thread([done, o = outcome] { done(o); }).join();
    }

    platform::LastFetchStatus lastFetchStatus() override { return status; }
    bool Activate() override {
        active_ = values;
        return true;
    }
    std::vector<std::string> Keys() override {
        std::vector<std::string> keys;
        for (auto& [k, v] : active_) keys.push_back(k);
        return keys;
    }
    std::string GetString(const std::string& key) override {
        for (auto& [k, v] : active_)
            if (k == key) return v;
        return "";
    }

private:
    std::mutex lock_;
    std::function<void(platform::FetchOutcome)> pending_;
    std::vector<std::pair<std::string, std::string>> active_;
};
