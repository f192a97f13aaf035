#pragma once
// The social network's SDK over our web requests: Graph API reads with the player's token, and the
// OAuth device login (the game shows a code and an address; the player approves on another device
// while the game polls at the interval the server asks for). The token is kept in the stored
// preferences and never written to a log.
//
// Settings of the build (CMake cache variables TILES_GRAPH_URL, TILES_GRAPH_APP_ID and
// TILES_GRAPH_CLIENT_TOKEN), each overridden at run time by the environment variable of the same name.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/social/SocialSdk.h"

namespace platform {

class HttpRequest;

struct GraphSettings {
    std::string host;         // e.g. https://graph.example, no trailing "/"
    std::string appId;        // the app's id on the network
    std::string clientToken;  // the app's client token (sent with the app id on device login)
    float timeoutSeconds = 15;

    static GraphSettings FromBuild();
};

class GraphClient : public SocialSdk, public EngineSystem {
public:
    // Stored preference keys.
    static constexpr const char* TOKEN_KEY = "social_access_token";
    static constexpr const char* TOKEN_EXPIRY_KEY = "social_token_expiry";  // Unix seconds; 0: none

    GraphClient() : GraphClient(GraphSettings::FromBuild()) {}
    explicit GraphClient(GraphSettings settings);
    ~GraphClient() override;

    // Adds the client to the engine's frame and makes it the current SDK.
    static GraphClient& Install(Engine& engine);

    void Init(InitDelegate onInitComplete, HideDelegate onHideUnity) override;
    bool IsInitialized() const override { return initialized_; }
    bool IsLoggedIn() const override;
    void ActivateApp() override {}
    void LogInWithReadPermissions(const std::vector<std::string>& permissions, LoginDone done) override;
    void LogOut() override;
    void GraphGet(const std::string& path, GraphDone done) override;
    std::string GraphHost() const override { return settings_.host; }
    std::string AccessToken() const override;
    const DeviceLoginPrompt* PendingPrompt() const override;
    void CancelLogin() override;

    const GraphSettings& settings() const { return settings_; }
    void SetSettings(GraphSettings settings) { settings_ = std::move(settings); }
    // Seconds on a steady clock; tests step their own.
    std::function<double()> clock;
    // Unix seconds, for the token's expiry.
    std::function<double()> wallClock;

    void EarlyUpdate() override;

private:
    struct Login;
    struct Read {
        std::shared_ptr<HttpRequest> request;
        GraphDone done;
    };
    void Poll(Login& login);
    void OnCodeAnswer(Login& login, const HttpRequest& request);
    void OnStatusAnswer(Login& login, const HttpRequest& request);
    void EndLogin(SocialLoginResult result);
    void ForgetToken();
    std::string Url(const std::string& path) const;

    GraphSettings settings_;
    bool initialized_ = false;
    InitDelegate pendingInit_;
    HideDelegate onHide_;
    std::unique_ptr<Login> login_;
    std::vector<Read> reads_;
};

}  // namespace platform
