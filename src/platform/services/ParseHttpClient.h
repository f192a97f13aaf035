#pragma once
// Cloud functions over Parse's REST protocol (ParseRest) through the engine's web requests: the
// browser's Fetch, or curl on the desktop. No thread of its own: the engine moves calls on once per
// frame, so every completion runs on the main thread on a later frame, and nothing ever waits.
// Each call has the settings' time-out from the moment it goes out; beyond `maxInFlight` calls at
// once, the rest wait their turn in order.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/services/CloudFunctions.h"

namespace platform {

class HttpRequest;

class ParseHttpClient : public CloudFunctions, public EngineSystem {
public:
    explicit ParseHttpClient(int maxInFlight = 4);
    ~ParseHttpClient() override;  // calls in flight or waiting complete with "cloud client stopped"
    ParseHttpClient(const ParseHttpClient&) = delete;
    ParseHttpClient& operator=(const ParseHttpClient&) = delete;

    // Adds the client to the engine's frame and makes it the current cloud client.
    static ParseHttpClient& Install(Engine& engine);

    void Initialize(const CloudSettings& settings) override;
    void CallFunction(const std::string& name, Json params, Done done) override;

    void EarlyUpdate() override;

    size_t inFlight() const { return running_.size(); }
    size_t waiting() const { return queue_.size(); }
    // Seconds on a steady clock; tests step their own.
    std::function<double()> clock;

private:
    struct Job {
        std::string name;
        Json params;
        Done done;
    };
    struct Running {
        std::string name;
        Done done;
        std::shared_ptr<HttpRequest> request;
        double deadline = 0;
    };
    struct Finished {
        std::string name;
        Done done;
        CloudAnswer answer;
    };
    void StartWaiting(std::vector<Finished>& finished);
    static void Deliver(std::vector<Finished>& finished);

    const size_t maxInFlight_;
    CloudSettings settings_;
    bool initialized_ = false;
    bool stopping_ = false;
    std::deque<Job> queue_;
    std::vector<Running> running_;
    std::vector<Finished> ready_;  // ended before they went out; completed on the next frame
};

}  // namespace platform
