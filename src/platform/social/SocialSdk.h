#pragma once
// What the game needs of the social network's SDK: start-up, login with read permissions, logout
// and Graph API reads. The Graph client (GraphClient) speaks the real protocol over our web
// requests; tests install a fake. Every callback runs on the main thread, from a later frame.
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct SocialLoginResult {
    std::string error;  // empty when the login went through
    bool cancelled = false;
};

struct GraphResult {
    std::string rawResult;  // the answer's body as it came
    std::string error;      // empty on a 2xx answer
    long status = 0;        // HTTP status; 0 when no answer arrived
    bool ok() const { return error.empty(); }
};

// A device login waiting for the player: the code to type at the address (or the QR code of the
// complete address) on another device.
struct DeviceLoginPrompt {
    std::string userCode;
    std::string verificationUri;
    std::string completeUri;  // the address with the code filled in; what the QR code holds
    float expiresIn = 0;      // seconds
    float interval = 5;       // seconds between polls, as the server asks
};

class SocialSdk {
public:
    using InitDelegate = std::function<void()>;
    using HideDelegate = std::function<void(bool isGameShown)>;
    using LoginDone = std::function<void(const SocialLoginResult&)>;
    using GraphDone = std::function<void(const GraphResult&)>;

    virtual ~SocialSdk() = default;
    virtual void Init(InitDelegate onInitComplete, HideDelegate onHideUnity) = 0;
    virtual bool IsInitialized() const = 0;
    virtual bool IsLoggedIn() const = 0;
    virtual void ActivateApp() = 0;
    virtual void LogInWithReadPermissions(const std::vector<std::string>& permissions, LoginDone done) = 0;
    virtual void LogOut() = 0;
    // GET of a Graph path ("/me?fields=id,name" or "me/friends?...") with the player's token.
    virtual void GraphGet(const std::string& path, GraphDone done) = 0;
    // The Graph host the pictures are fetched from, without a trailing "/".
    virtual std::string GraphHost() const = 0;
    // The player's token, for the cloud backend to verify who links; never logged or shown.
    virtual std::string AccessToken() const = 0;

    // A login waiting for the player on another device; null when none is.
    virtual const DeviceLoginPrompt* PendingPrompt() const { return nullptr; }
    // Ends a waiting login: its callback gets a cancelled result.
    virtual void CancelLogin() {}

    // The installed SDK, or null when the host installed none.
    static SocialSdk* Current();
    static void SetCurrent(SocialSdk* sdk);
};

}  // namespace platform
