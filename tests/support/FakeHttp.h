/*
 * Installs itself as the web transport and as an engine system, so Start only queues a request and
 * Poll settles it during a later EarlyUpdate. Answers are looked up at poll time, which lets a
 * test add or change one while the request is already open. The destructor undoes both
 * registrations through the engine reference, so the engine must outlive this object.
 */
#pragma once
// A web transport for tests: answers requests from a table of URLs after a delay of simulated
// real time. Requests to unknown URLs, or marked `never`, stay open until aborted.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/net/HttpRequest.h"

class FakeHttp : public platform::HttpTransport, public platform::EngineSystem {
public:
    struct Answer {
        long status = 200;
        std::string body;
        float delay = 0;  // seconds of realtimeSinceStartup
        // When not empty, the request finishes with status 0 and this text, whatever `status`
        // holds.
        std::string networkError;
        bool never = false;

        static Answer Ok(std::string body, float delay = 0) {
            Answer a;
            a.body = std::move(body);
            a.delay = delay;
            return a;
        }
        static Answer Status(long status) {
            Answer a;
            a.status = status;
            return a;
        }
        static Answer NetworkError(std::string error) {
            Answer a;
            a.networkError = std::move(error);
            return a;
        }
        static Answer Never() {
            Answer a;
            a.never = true;
            return a;
        }
    };

    explicit FakeHttp(platform::Engine& engine) : engine_(engine) {
        platform::Http::SetTransport(this);
        engine_.AddSystem(this);
    }
    ~FakeHttp() override {
        engine_.RemoveSystem(this);
        platform::Http::SetTransport(nullptr);
    }

    std::map<std::string, Answer> answers;
    // Not trimmed when a request ends or is aborted, so a test can count and inspect them
    // afterwards.
    std::vector<std::shared_ptr<platform::HttpRequest>> started;

    void Start(const std::shared_ptr<platform::HttpRequest>& request) override {
        started.push_back(request);
        open_.push_back({request, platform::Time::realtimeSinceStartup});
    }
    void Abort(platform::HttpRequest& request) override {
        std::erase_if(open_, [&](const Open& o) { return o.request.get() == &request; });
    }
    void Poll() override {
        // The loop erases from open_, so it walks a copy, whose shared pointers also keep each
        // request alive through its two Transport calls.
        auto open = open_;
        for (const Open& o : open) {
            auto it = answers.find(o.request->url());
            if (it == answers.end() || it->second.never) continue;
            const Answer& a = it->second;
            // With delay 0.5, a request started at 2.0 stays open until the clock reads 2.5.
            if (platform::Time::realtimeSinceStartup - o.startedAt < a.delay) continue;
            // Taken off the list before it finishes, so a later poll cannot answer it again.
            std::erase_if(open_, [&](const Open& x) { return x.request == o.request; });
            o.request->TransportAppend(a.body.data(), a.body.size());
            o.request->TransportFinish(a.networkError.empty() ? a.status : 0, a.networkError);
        }
    }
    void EarlyUpdate() override { Poll(); }

private:
    struct Open {
        std::shared_ptr<platform::HttpRequest> request;
        float startedAt;
    };
    platform::Engine& engine_;
    std::vector<Open> open_;
};
