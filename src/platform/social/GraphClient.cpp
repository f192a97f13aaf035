/*
 * Logs a player in with a device code and runs web reads with the resulting token, all advanced by
 * EarlyUpdate once per frame without blocking. At most one login exists at a time, held in login_;
 * it asks for a code, then alternates between waiting and polling until a token, an error or the
 * expiry ends it. The token lives in PlayerPrefs, so a login outlasts the process. Init has to be
 * called and one EarlyUpdate has to pass before logins or reads are accepted. Refusals call the
 * callback at once, while answers from the network reach it from EarlyUpdate.
 */
#include "platform/social/GraphClient.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "platform/core/Environment.h"
#include "platform/core/Log.h"
#include "platform/net/HttpRequest.h"
#include "platform/serial/Json.h"
#include "platform/storage/PlayerPrefs.h"

// Set by the build (cache variables of the same names); the browser compile check has none.
#ifndef TILES_GRAPH_URL
#define TILES_GRAPH_URL ""
#endif
#ifndef TILES_GRAPH_APP_ID
#define TILES_GRAPH_APP_ID ""
#endif
#ifndef TILES_GRAPH_CLIENT_TOKEN
#define TILES_GRAPH_CLIENT_TOKEN ""
#endif

namespace platform {

namespace {

// The environment wins over the built value, but an empty variable counts as unset, so it cannot
// blank a built setting.
std::string Setting(const char* name, const char* built) {
    std::string env = EnvText(name);
    return env.empty() ? built : env;
}

// Error answers of the login-status poll: the network's numbered form or the plain OAuth word.
enum class PollError { None, Pending, SlowDown, Expired, Other };

struct ParsedError {
    PollError kind = PollError::None;
    std::string message;
};

// The kind stays None only when the body has no "error" member. An error of an unknown form or
// code becomes Other, which ends the login.
ParsedError ReadError(const Json& body) {
    ParsedError e;
    if (!body.is_object() || !body.contains("error")) return e;
    const Json& err = body["error"];
    e.kind = PollError::Other;
    if (err.is_string()) {
        const std::string word = err.get<std::string>();
        // The description is text for the player; the kind below still depends on the bare word.
        e.message = body.contains("error_description") && body["error_description"].is_string()
                        ? body["error_description"].get<std::string>()
                        : word;
        if (word == "authorization_pending") e.kind = PollError::Pending;
        if (word == "slow_down") e.kind = PollError::SlowDown;
        if (word == "expired_token") e.kind = PollError::Expired;
        return e;
    }
    if (err.is_object()) {
        if (err.contains("message") && err["message"].is_string())
            e.message = err["message"].get<std::string>();
        // Without an integer subcode this is 0, which matches none of the cases below and leaves
        // the kind at Other.
        const long sub = err.contains("error_subcode") && err["error_subcode"].is_number_integer()
                             ? err["error_subcode"].get<long>()
                             : 0;
        if (sub == 1349174) e.kind = PollError::Pending;
        if (sub == 1349172) e.kind = PollError::SlowDown;
        if (sub == 1349152) e.kind = PollError::Expired;
    }
    if (e.message.empty()) e.message = "login refused";
    return e;
}

// A missing member and one of the wrong type both read as empty, so callers have a single case to
// test.
std::string Text(const Json& j, const char* key) {
    return j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string();
}

float Number(const Json& j, const char* key, float fallback) {
    return j.contains(key) && j[key].is_number() ? j[key].get<float>() : fallback;
}

std::string Join(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& w : words) out += (out.empty() ? "" : ",") + w;
    return out;
}

}  // namespace

GraphSettings GraphSettings::FromBuild() {
    GraphSettings s;
    s.host = Setting("TILES_GRAPH_URL", TILES_GRAPH_URL);
    while (!s.host.empty() && s.host.back() == '/') s.host.pop_back();
    s.appId = Setting("TILES_GRAPH_APP_ID", TILES_GRAPH_APP_ID);
    s.clientToken = Setting("TILES_GRAPH_CLIENT_TOKEN", TILES_GRAPH_CLIENT_TOKEN);
    return s;
}

// State of the one running login. The phase moves from Code to Waiting, then back and forth
// between Waiting and Polling; both times are seconds on clock, not on wallClock.
struct GraphClient::Login {
    enum class Phase { Code, Waiting, Polling } phase = Phase::Code;
    std::vector<std::string> permissions;
    LoginDone done;
    std::shared_ptr<HttpRequest> request;
    std::string code;  // the device code: the game's half of the pair, never shown
    DeviceLoginPrompt prompt;
    double nextPollAt = 0;
    double expiresAt = 0;
};

GraphClient::GraphClient(GraphSettings settings) : settings_(std::move(settings)) {
    // Poll times are measured on the steady clock, so changing the system time does not disturb
    // them. The token's expiry needs Unix time because it is stored and read again by later runs.
    clock = &SteadySeconds;
    wallClock = [] { return static_cast<double>(std::time(nullptr)); };
}

GraphClient::~GraphClient() {
    // Another SDK may have been made current since, and that one must stay.
    if (SocialSdk::Current() == this) SocialSdk::SetCurrent(nullptr);
    // Callbacks of an unfinished login or read are dropped here without being called.
    if (login_ && login_->request) login_->request->Abort();
    for (auto& r : reads_) r.request->Abort();
}

GraphClient& GraphClient::Install(Engine& engine) {
    auto& client = engine.GetSystem<GraphClient>();
    SocialSdk::SetCurrent(&client);
    return client;
}

// FromBuild strips trailing slashes from the host, so "me" and "/me" both end up with one slash
// between host and path.
std::string GraphClient::Url(const std::string& path) const {
    return settings_.host + (path.empty() || path.front() != '/' ? "/" : "") + path;
}

void GraphClient::Init(InitDelegate onInitComplete, HideDelegate onHideUnity) {
    onHide_ = std::move(onHideUnity);
    // A null callback is replaced by an empty function, because EarlyUpdate takes a set
    // pendingInit_ as its signal to mark the client initialised.
    pendingInit_ = onInitComplete ? std::move(onInitComplete) : [] {};
    // Like the SDK it stands for, start-up completes on a later frame.
}

// An expiry that is missing, 0 or not a number reads as 0 and means the token does not expire by
// time.
bool GraphClient::IsLoggedIn() const {
    if (!initialized_ || PlayerPrefs::GetString(TOKEN_KEY).empty()) return false;
    const std::string expiry = PlayerPrefs::GetString(TOKEN_EXPIRY_KEY, "0");
    const double at = std::strtod(expiry.c_str(), nullptr);
    return at <= 0 || wallClock() < at;
}

std::string GraphClient::AccessToken() const { return IsLoggedIn() ? PlayerPrefs::GetString(TOKEN_KEY) : ""; }

// The prompt exists once the code answer has been accepted. The pointer leads into login_, so it
// must not be kept across frames or past the end of the login.
const DeviceLoginPrompt* GraphClient::PendingPrompt() const {
    return login_ && login_->phase != Login::Phase::Code ? &login_->prompt : nullptr;
}

// A refusal leaves a login that is already running untouched and calls done before this method
// returns.
void GraphClient::LogInWithReadPermissions(const std::vector<std::string>& permissions, LoginDone done) {
    SocialLoginResult refused;
    if (!initialized_)
        refused.error = "the social SDK is not initialised";
    else if (login_)
        refused.error = "a login is already waiting";
    else if (settings_.host.empty() || settings_.appId.empty())
        refused.error = "no social app is set up (TILES_GRAPH_URL, TILES_GRAPH_APP_ID)";
    if (!refused.error.empty()) {
        if (done) done(refused);
        return;
    }
    login_ = std::make_unique<Login>();
    login_->permissions = permissions;
    login_->done = std::move(done);
    // The app authenticates itself here, as no user token exists yet: app id "12" and client token
    // "ab" are sent as "12|ab".
    login_->request = HttpRequest::Post(
        Url("/device/login"),
        {{"access_token", settings_.appId + "|" + settings_.clientToken}, {"scope", Join(permissions)}});
    login_->request->SetTimeout(settings_.timeoutSeconds);
    login_->request->Send();
}

void GraphClient::CancelLogin() {
    if (!login_) return;
    if (login_->request) login_->request->Abort();
    SocialLoginResult r;
    r.cancelled = true;
    r.error = "login cancelled";
    EndLogin(r);
}

// The Login is destroyed when this returns. Callers holding a reference to it, or to its request,
// must return without touching either again.
void GraphClient::EndLogin(SocialLoginResult result) {
    auto login = std::move(login_);  // the callback may start another login
    if (login && login->done) login->done(result);
}

void GraphClient::LogOut() {
    // Dropping the running login first means that an answer still under way can no longer store a
    // token after the logout.
    CancelLogin();
    ForgetToken();
}

void GraphClient::ForgetToken() {
    PlayerPrefs::DeleteKey(TOKEN_KEY);
    PlayerPrefs::DeleteKey(TOKEN_EXPIRY_KEY);
    PlayerPrefs::Save();
}

// The token is read once, when the request is made. The read then waits in reads_ until
// EarlyUpdate finds it done.
void GraphClient::GraphGet(const std::string& path, GraphDone done) {
    const std::string token = AccessToken();
    if (!initialized_ || token.empty()) {
        GraphResult r;
        r.error = !initialized_ ? "the social SDK is not initialised" : "no user is logged in";
        if (done) done(r);
        return;
    }
    auto request = HttpRequest::Get(Url(path));
    // In a header rather than the address, so no request log ever holds it.
    request->SetHeader("Authorization", "Bearer " + token);
    request->SetTimeout(settings_.timeoutSeconds);
    request->Send();
    reads_.push_back({std::move(request), std::move(done)});
}

void GraphClient::OnCodeAnswer(Login& login, const HttpRequest& request) {
    auto body = ParseJsonText(request.text());
    const std::string userCode = body ? Text(*body, "user_code") : "";
    login.code = body ? Text(*body, "code") : "";
    if (request.isNetworkError() || !body || userCode.empty() || login.code.empty()) {
        // The reason is taken from the first source that has one: the transport error, the
        // server's own message, then the HTTP status.
        std::string why = request.isNetworkError() ? request.error() : "";
        if (why.empty() && body) why = ReadError(*body).message;
        if (why.empty())
            why = "the login service gave no code (HTTP " + std::to_string(request.responseCode()) + ")";
        EndLogin({why, false});
        return;
    }
    login.prompt.userCode = userCode;
    login.prompt.verificationUri = Text(*body, "verification_uri");
    login.prompt.completeUri = Text(*body, "verification_uri_complete");
    // Builds the address that already carries the code: "example/device" with code AB12 becomes
    // "example/device?user_code=AB12", and "&" is used when the address has a query already.
    if (login.prompt.completeUri.empty() && !login.prompt.verificationUri.empty())
        login.prompt.completeUri = login.prompt.verificationUri +
                                   (login.prompt.verificationUri.find('?') == std::string::npos ? "?" : "&") +
                                   "user_code=" + userCode;
    login.prompt.expiresIn = std::max(1.0f, Number(*body, "expires_in", 420));
    // The limits keep a server value of 0 from causing a poll on each frame, and one of 300 from
    // stalling the login: they become 1 and 60 seconds.
    login.prompt.interval = std::clamp(Number(*body, "interval", 5), 1.0f, 60.0f);
    login.phase = Login::Phase::Waiting;
    login.expiresAt = clock() + login.prompt.expiresIn;
    login.nextPollAt = clock() + login.prompt.interval;
}

void GraphClient::OnStatusAnswer(Login& login, const HttpRequest& request) {
    // Set before the answer is read, so the pending and slow-down cases need only choose the next
    // poll time.
    login.phase = Login::Phase::Waiting;
    if (request.isNetworkError()) {
        EndLogin({request.error(), false});
        return;
    }
    auto body = ParseJsonText(request.text());
    if (!body) {
        EndLogin({"the login service answered HTTP " + std::to_string(request.responseCode()), false});
        return;
    }
    const std::string token = Text(*body, "access_token");
    if (!token.empty() && !request.isHttpError()) {
        PlayerPrefs::SetString(TOKEN_KEY, token);
        // At Unix time 1000 a lifetime of 3600 is stored as "4600"; a missing or zero lifetime is
        // stored as "0", no expiry.
        const float lifetime = Number(*body, "expires_in", 0);
        PlayerPrefs::SetString(
            TOKEN_EXPIRY_KEY,
            lifetime > 0 ? std::to_string(static_cast<long long>(wallClock() + lifetime)) : "0");
        PlayerPrefs::Save();
        EndLogin({});
        return;
    }
    const ParsedError e = ReadError(*body);
    switch (e.kind) {
        case PollError::Pending:
            // The interval counts from the arrival of this answer, so a slow server does not get
            // polls back to back.
            login.nextPollAt = clock() + login.prompt.interval;
            return;
        case PollError::SlowDown:
            // The server wants fewer polls: wait longer from now on.
            login.prompt.interval = std::min(login.prompt.interval + 5.0f, 60.0f);
            login.nextPollAt = clock() + login.prompt.interval;
            return;
        case PollError::Expired:
            EndLogin({"the login code expired", false});
            return;
        // An answer with neither a token nor an error also lands here, with an empty message.
        default:
            EndLogin({e.message.empty() ? "login refused" : e.message, false});
    }
}

void GraphClient::Poll(Login& login) {
    login.phase = Login::Phase::Polling;
    login.request = HttpRequest::Post(
        Url("/device/login_status"),
        {{"access_token", settings_.appId + "|" + settings_.clientToken}, {"code", login.code}});
    login.request->SetTimeout(settings_.timeoutSeconds);
    login.request->Send();
}

void GraphClient::EarlyUpdate() {
    if (pendingInit_) {
        initialized_ = true;
        // Moved out before the call so that a callback which calls Init again does not have its
        // new request wiped.
        auto init = std::move(pendingInit_);
        pendingInit_ = nullptr;
        init();
    }
    if (login_) {
        Login& login = *login_;
        if (login.phase == Login::Phase::Code) {
            if (login.request->isDone()) OnCodeAnswer(login, *login.request);
        } else if (login.phase == Login::Phase::Polling) {
            // The code's expiry is not tested while a poll is under way, so an approval arriving
            // at the last moment still counts.
            if (login.request->isDone()) OnStatusAnswer(login, *login.request);
        } else if (clock() >= login.expiresAt) {
            EndLogin({"the login code expired", false});
        } else if (clock() >= login.nextPollAt) {
            Poll(login);
        }
    }
    if (reads_.empty()) return;
    std::vector<Read> finished;
    // Finished reads leave reads_ before any callback runs: a callback may call GraphGet, which
    // appends to reads_ and could move its elements during a loop over it.
    std::erase_if(reads_, [&](Read& r) {
        if (!r.request->isDone()) return false;
        finished.push_back(std::move(r));
        return true;
    });
    for (Read& r : finished) {
        GraphResult result;
        result.status = r.request->responseCode();
        result.rawResult = r.request->text();
        if (r.request->isNetworkError())
            result.error = r.request->error();
        else if (r.request->isHttpError()) {
            auto body = ParseJsonText(result.rawResult);
            result.error = body ? ReadError(*body).message : "";
            // A body that is not JSON, or has no error member, still yields a message, such as
            // "HTTP 500".
            if (result.error.empty()) result.error = "HTTP " + std::to_string(result.status);
            // A token the network no longer takes (expired, revoked): forget it, so the player is
            // logged out and can log in again instead of being stuck with it.
            if (body && body->is_object() && (*body)["error"].is_object() &&
                (*body)["error"].value("code", 0) == 190)
                ForgetToken();
        }
        // Runs after ForgetToken, so a callback told of a rejected token can start a new login
        // right away.
        if (r.done) r.done(result);
    }
}

}  // namespace platform
