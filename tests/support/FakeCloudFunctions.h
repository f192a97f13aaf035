#pragma once
// A cloud backend in the test process: records every call and answers it from a script. The answer
// is delivered on another thread, as the real client does, before CallFunction returns, so the next
// dispatcher pass sees it.
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/CloudFunctions.h"

class FakeCloudFunctions : public platform::CloudFunctions {
public:
    struct Call {
        std::string name;
        platform::Json params;
    };
    using Script =
        std::function<platform::CloudAnswer(const std::string& name, const platform::Json& params)>;

    std::vector<Call> calls;
    std::vector<bool> pauses;
    platform::CloudSettings settings;
    int initializeCount = 0;
    Script script;  // none: every call answers {} (no members)

    FakeCloudFunctions() : previous_(Current()) { SetCurrent(this); }
    ~FakeCloudFunctions() override { SetCurrent(previous_); }

    static platform::CloudAnswer Result(platform::Json result) {
        platform::CloudAnswer a;
        a.result = std::move(result);
        return a;
    }
    static platform::CloudAnswer Error(long status, int code, std::string message) {
        platform::CloudAnswer a;
        a.error = {code, status, std::move(message)};
        return a;
    }

    void Initialize(const platform::CloudSettings& s) override {
        settings = s;
        ++initializeCount;
    }
    void CallFunction(const std::string& name, platform::Json params, Done done) override {
        calls.push_back({name, params});
        platform::CloudAnswer answer = script ? script(name, params) : Result(platform::Json::object());
        std::thread([&] { done(std::move(answer)); }).join();
    }
    void OnPause(bool paused) override { pauses.push_back(paused); }

    size_t CountOf(const std::string& name) const {
        size_t n = 0;
        for (const auto& c : calls) n += c.name == name;
        return n;
    }

private:
    CloudFunctions* previous_;
};
