/*
 * Takes the place of the current SocialSdk while it lives and puts the previous one back when
 * destroyed. Init, login and Graph reads only queue a closure; EarlyUpdate runs the queue, and
 * that is where state changes and callbacks happen. LogOut and ActivateApp take effect at once.
 * Tests script the answers through the public fields and read the recorded calls from them.
 */
#pragma once
// The social SDK in the test process: start-up, login and Graph reads answered from what the test
// sets, on the next frame as the real client does (Step() delivers what is waiting).
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/social/SocialSdk.h"

class FakeSocialSdk : public platform::SocialSdk, public platform::EngineSystem {
public:
    bool initialized = false;
    bool loggedIn = false;
    bool loginGrants = true;                             // a login ends logged in
    std::string loginError = "denied";                   // the error text of a refused login
    std::map<std::string, platform::GraphResult> graph;  // path -> answer; missing: a network error
    std::vector<std::string> graphPaths;
    int logins = 0, logouts = 0, activations = 0;
    std::string host = "http://graph.test";

    explicit FakeSocialSdk(platform::Engine& engine) : engine_(engine) {
        // Saved before SetCurrent overwrites it. Nested fakes must be destroyed in reverse order
        // for the right one to come back.
        previous_ = Current();
        SetCurrent(this);
        engine_.AddSystem(this);
    }
    ~FakeSocialSdk() override {
        engine_.RemoveSystem(this);
        SetCurrent(previous_);
    }

    static platform::GraphResult Ok(std::string body) {
        platform::GraphResult r;
        r.rawResult = std::move(body);
        r.status = 200;
        return r;
    }
    // Failed(404, body) sets the error to "HTTP 404" and still carries the body.
    static platform::GraphResult Failed(long status, std::string body) {
        platform::GraphResult r;
        r.rawResult = std::move(body);
        r.status = status;
        r.error = "HTTP " + std::to_string(status);
        return r;
    }

    void Init(InitDelegate onInit, HideDelegate) override {
        later_.push_back([this, onInit] {
            initialized = true;
            if (onInit) onInit();
        });
    }
    bool IsInitialized() const override { return initialized; }
    // Setting loggedIn beforehand has no effect here until the queued Init has run.
    bool IsLoggedIn() const override { return initialized && loggedIn; }
    void ActivateApp() override { ++activations; }
    void LogInWithReadPermissions(const std::vector<std::string>& permissions, LoginDone done) override {
        ++logins;
        askedPermissions = permissions;
        later_.push_back([this, done] {
            // loginGrants is read on delivery, so a test can still change it after the call. A
            // refusal also ends an earlier login.
            loggedIn = loginGrants;
            platform::SocialLoginResult r;
            if (!loginGrants) r.error = loginError;
            if (done) done(r);
        });
    }
    void LogOut() override {
        ++logouts;
        loggedIn = false;
    }
    void GraphGet(const std::string& path, GraphDone done) override {
        graphPaths.push_back(path);
        later_.push_back([this, path, done] {
            // Also looked up on delivery, while graphPaths records the path at the time of the
            // call.
            auto it = graph.find(path);
            platform::GraphResult r;
            if (it != graph.end())
                r = it->second;
            else
                r.error = "no answer";
            if (done) done(r);
        });
    }
    std::string GraphHost() const override { return host; }
    std::string AccessToken() const override { return loggedIn ? "fake-token" : ""; }

    std::vector<std::string> askedPermissions;

    void EarlyUpdate() override {
        // The queue is emptied before it runs: a callback that starts another request adds to
        // later_, which then waits for the next frame instead of growing the vector being walked.
        auto now = std::move(later_);
        later_.clear();
        for (auto& f : now) f();
    }

private:
    platform::Engine& engine_;
    platform::SocialSdk* previous_ = nullptr;
    std::vector<std::function<void()>> later_;
};
