#pragma once
// Cloud functions over Parse's REST protocol (ParseRest: the request and the answer) with libcurl.
//
// Calls run on a few worker threads of their own, so a slow backend never holds up a frame; each has
// the settings' time-out (a backend that never answers still ends the call) and verified TLS.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/CloudFunctions.h"

namespace platform {

class ParseRestClient : public CloudFunctions {
public:
    // `workers`: calls that may be in flight at once; more wait their turn.
    explicit ParseRestClient(int workers = 4);
    ~ParseRestClient() override;  // ends calls in flight; queued ones complete with an error
    ParseRestClient(const ParseRestClient&) = delete;
    ParseRestClient& operator=(const ParseRestClient&) = delete;

    void Initialize(const CloudSettings& settings) override;
    void CallFunction(const std::string& name, Json params, Done done) override;

private:
    struct Job {
        std::string name;
        Json params;
        Done done;
    };
    void Work();
    CloudAnswer Perform(const Job& job, const CloudSettings& settings);

    const int workers_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    std::vector<std::thread> threads_;
    size_t idle_ = 0;  // workers waiting for a call
    CloudSettings settings_;
    bool initialized_ = false;
    bool stopping_ = false;
    std::atomic<bool> abort_{false};  // read by transfers in flight
};

}  // namespace platform
