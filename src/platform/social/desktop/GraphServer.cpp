/*
 * Plays the network's side of a device login in memory. A login request makes a Pending entry
 * keyed by its device code, an approval (or the autoApprove option) names a user for it through
 * the user code, and a later poll trades the entry for a token. The /me paths turn that token back
 * into a user. This state lives in Impl, where the HTTP handlers and the public methods share it
 * under one mutex. Pictures need no token: they are computed from the id and packed as PNG chunks
 * around zlib output.
 */
#include "platform/social/desktop/GraphServer.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <random>

#include "platform/serial/Json.h"

namespace platform {

namespace {

using SteadyClock = std::chrono::steady_clock;
using Response = ContentServer::Response;
using Request = ContentServer::Request;

Response JsonAnswer(int status, const Json& body) {
    Response r;
    r.status = status;
    r.body = body.dump();
    r.contentType = "application/json";
    return r;
}

// The network's error form: {"error": {"message", "type", "code", "error_subcode"}}.
Response GraphError(int status, const std::string& message, int code, int subcode = 0) {
    Json err = {{"message", message}, {"type", "OAuthException"}, {"code", code}};
    if (subcode) err["error_subcode"] = subcode;
    return JsonAnswer(status, Json{{"error", err}});
}

// A missing field and an empty one look the same to the callers, which treat both as "not given".
std::string Param(const Request& req, const std::string& name) {
    auto it = req.params.find(name);
    return it == req.params.end() ? std::string() : it->second;
}

// Header names are compared without regard to case, so "authorization" matches "Authorization";
// the first match wins. The casts to unsigned char matter because tolower is undefined for
// negative values other than EOF.
std::string Header(const Request& req, const std::string& name) {
    for (const auto& [k, v] : req.headers)
        if (k.size() == name.size() && std::equal(k.begin(), k.end(), name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            }))
            return v;
    return {};
}

// The allowed characters need no escaping in a URL or in HTML. A "/" is refused, so an id is a
// single path segment in "/{id}/picture".
bool ValidId(std::string_view id) {
    if (id.empty() || id.size() > 64) return false;
    return std::all_of(id.begin(), id.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-' || c == '.'; });
}

// Covers text and attributes in double quotes, which is how DevicePage uses it; a single quote
// passes unchanged. Each input character is looked at once, so the "&" of an entity just written
// is not escaped again.
std::string HtmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Big-endian, as PNG wants its numbers: 200 becomes the bytes 00 00 00 C8.
void PutU32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xff);
}

// A PNG chunk is length, type, data, checksum. The length counts the data alone, while the CRC
// covers type and data together, hence the joined body. The type must have four characters, since
// exactly four are read.
void Chunk(std::string& png, const char* type, const std::string& data) {
    PutU32(png, static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    png += body;
    PutU32(png, static_cast<uint32_t>(
                    crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

}  // namespace

struct GraphServer::Impl {
    struct Pending {
        // The device code is what the game polls with; the user code is what the player sees and
        // what approvals name.
        std::string code, userCode;
        SteadyClock::time_point expires, lastPoll{};
        // Empty while nobody has approved the login. A denial is kept apart in its own flag, and
        // LoginStatus looks at that flag first, so it wins over an approval.
        std::string approvedFor;
        bool denied = false;
    };
    std::vector<User> users;
    Options options;
    ContentServer http{"/nonexistent-graph-root"};
    // Guards byCode, tokens, lastUserCode, random and options.autoApprove. It is not recursive:
    // Caller, Approve, Deny and UserForToken take it themselves and must be called without it,
    // while ByUserCode and Random expect the caller to hold it. The user list is filled in the
    // constructor and not changed afterwards, so it is read without the lock.
    mutable std::mutex lock;
    std::map<std::string, Pending> byCode;      // device code -> login
    std::map<std::string, std::string> tokens;  // token -> user id
    std::string lastUserCode;
    std::mt19937_64 random{std::random_device{}()};

    // The pointer leads into the user list and stays good because that list does not change once
    // the server is built. With duplicate ids the first user is found.
    const User* Find(const std::string& id) const {
        for (const auto& u : users)
            if (u.id == id) return &u;
        return nullptr;
    }
    // The alphabet must not be empty, as the highest index is its size minus one. Drawing a
    // character changes the shared generator, so the lock must be held.
    std::string Random(size_t n, std::string_view alphabet) {
        std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
        std::string s;
        for (size_t i = 0; i < n; ++i) s += alphabet[pick(random)];
        return s;
    }
    // Login requests come before there is a player's token, so the app identifies itself with
    // "appId|clientToken" in the access_token field.
    bool AppAllowed(const Request& req) const {
        return Param(req, "access_token") == options.appId + "|" + options.clientToken;
    }
    // The user whose token the request carries (a Bearer header or the access_token field).
    const User* Caller(const Request& req) const {
        // A Bearer header takes precedence; the field is read when there is no such header. An
        // unknown token gives null, and so does one whose user is not in the list.
        std::string token = Header(req, "Authorization");
        if (token.rfind("Bearer ", 0) == 0)
            token = token.substr(7);
        else
            token = Param(req, "access_token");
        std::lock_guard<std::mutex> l(lock);
        auto it = tokens.find(token);
        return it == tokens.end() ? nullptr : Find(it->second);
    }
    // Approvals know the user code but the map is keyed by device code, so this walks all entries.
    // The pointer is good until the entry is erased; use it under the same lock.
    Pending* ByUserCode(const std::string& userCode) {
        for (auto& [code, p] : byCode)
            if (p.userCode == userCode) return &p;
        return nullptr;
    }

    Response DeviceLogin(const Request& req) {
        if (!AppAllowed(req)) return GraphError(400, "Invalid OAuth access token.", 190);
        std::lock_guard<std::mutex> l(lock);
        Pending p;
        p.code = Random(32, "0123456789abcdef");
        p.userCode = Random(8, "ABCDEFGHJKLMNPQRSTUVWXYZ23456789");  // no look-alike letters
        p.expires = SteadyClock::now() + std::chrono::seconds(options.expiresIn);
        // The option is copied into the entry here, so a later SetAutoApprove does not touch codes
        // already handed out.
        p.approvedFor = options.autoApprove;
        lastUserCode = p.userCode;
        byCode[p.code] = p;
        return JsonAnswer(200, Json{{"code", p.code},
                                    {"user_code", p.userCode},
                                    {"verification_uri", http.Url("/device")},
                                    {"expires_in", options.expiresIn},
                                    {"interval", options.interval}});
    }

    // Answers one poll. The checks run in a fixed order: expired or unknown, denied, too fast,
    // pending, approved. An approved login polled too soon is thus still told to slow down and
    // gets its token on a later poll.
    Response LoginStatus(const Request& req) {
        if (!AppAllowed(req)) return GraphError(400, "Invalid OAuth access token.", 190);
        std::lock_guard<std::mutex> l(lock);
        auto it = byCode.find(Param(req, "code"));
        const auto now = SteadyClock::now();
        // An unknown code gets the same answer as an expired one. That is also what a client sees
        // if it polls again after a denial or after its token was handed out, since both erase the
        // entry.
        if (it == byCode.end() || now >= it->second.expires) {
            if (it != byCode.end()) byCode.erase(it);
            return GraphError(400, "This request has expired", 31, 1349152);
        }
        Pending& p = it->second;
        if (p.denied) {
            byCode.erase(it);
            return GraphError(400, "The user denied the login", 200);
        }
        // Polls much closer together than the interval asked for are told to slow down.
        const auto minGap = std::chrono::milliseconds(options.interval * 800);
        // A default time point means this code has not been polled yet, so the first poll is not
        // held to the gap.
        const bool tooSoon = p.lastPoll != SteadyClock::time_point{} && now - p.lastPoll < minGap;
        // Stored before the early return, so a rejected poll also restarts the gap.
        p.lastPoll = now;
        if (tooSoon) return GraphError(400, "User request limit reached", 31, 1349172);
        // The user is looked up again because autoApprove is stored unchecked; with an id that is
        // not in the list the login stays pending until Approve names a real user.
        if (p.approvedFor.empty() || !Find(p.approvedFor))
            return GraphError(400, "authorization pending", 31, 1349174);
        const std::string token =
            "EAA" + Random(40, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        tokens[token] = p.approvedFor;
        // The device code is spent once it has produced a token. The reference p dangles from here
        // on.
        byCode.erase(it);
        return JsonAnswer(200, Json{{"access_token", token}, {"expires_in", 5184000}});
    }

    Response DevicePage(const Request& req) {
        const std::string code = Param(req, "user_code");
        std::string html =
            "<!doctype html><meta charset=utf-8><title>Device login</title><h1>Log in on a device</h1>"
            "<p>Choose who logs in with the code " +
            HtmlEscape(code.empty() ? "shown in the game" : code) + ":</p><ul>";
        // Each link carries the user code back to /_control/approve, so opening it completes the
        // choice without a form or script.
        for (const auto& u : users)
            html += "<li><a href=\"/_control/approve?user_code=" + HtmlEscape(code) +
                    "&user=" + HtmlEscape(u.id) + "\">" + HtmlEscape(u.name) + "</a></li>";
        html +=
            "</ul><p><a href=\"/_control/approve?user_code=" + HtmlEscape(code) + "&deny=1\">Deny</a></p>";
        Response r;
        r.body = html;
        r.contentType = "text/html; charset=utf-8";
        return r;
    }

    // Takes no lock of its own, because Deny and Approve do. With deny=1 the user field is
    // ignored.
    Response ApproveAnswer(const Request& req, GraphServer& self) {
        const std::string code = Param(req, "user_code");
        const bool ok = Param(req, "deny") == "1" ? self.Deny(code) : self.Approve(code, Param(req, "user"));
        Response r;
        r.status = ok ? 200 : 404;
        r.body = ok ? "ok\n" : "no such code or user\n";
        return r;
    }

    // Picks the comma-separated fields; unknown names are skipped without an error, and an email
    // is left out when the user has none.
    Json Fields(const User& u, const std::string& fields) const {
        Json j = Json::object();
        std::string f = fields.empty() ? "id,name" : fields;
        size_t start = 0;
        // For "id,name" the starts are 0 and 3, then 8, which is past the length of 7 and ends the
        // loop. An empty name, as after a trailing comma, matches no field.
        while (start <= f.size()) {
            size_t end = f.find(',', start);
            if (end == std::string::npos) end = f.size();
            const std::string name = f.substr(start, end - start);
            if (name == "id") j["id"] = u.id;
            if (name == "name") j["name"] = u.name;
            if (name == "email" && !u.email.empty()) j["email"] = u.email;
            start = end + 1;
        }
        return j;
    }

    // Gets the GET requests whose paths vary or need a token. An empty optional means the path is
    // not one of ours.
    std::optional<Response> Other(const Request& req) {
        if (req.method != "GET") return std::nullopt;
        const std::string& path = req.path;
        if (path == "/me" || path == "/me/friends") {
            const User* me = Caller(req);
            if (!me) return GraphError(400, "Invalid OAuth access token.", 190);
            if (path == "/me") return JsonAnswer(200, Fields(*me, Param(req, "fields")));
            Json data = Json::array();
            int limit = 5000;
            try {
                // stoi throws on text that is no number or does not fit an int; the limit then
                // stays at 5000. A limit of 0 or below becomes 1.
                if (!Param(req, "limit").empty()) limit = std::clamp(std::stoi(Param(req, "limit")), 1, 5000);
            } catch (...) {
            }
            // Friend ids are not checked when the users are parsed, so those without a user are
            // skipped here and do not use up the limit.
            for (const auto& id : me->friends)
                if (const User* f = Find(id); f && static_cast<int>(data.size()) < limit)
                    data.push_back(Fields(*f, Param(req, "fields")));
            const size_t total = data.size();
            return JsonAnswer(200, Json{{"data", data}, {"summary", {{"total_count", total}}}});
        }
        // "/{id}/picture": every well-formed id has a picture, as on the real network.
        const std::string suffix = "/picture";
        // The length test demands at least one character of id: "/a/picture" has 10 characters
        // against a suffix of 8, which leaves "a", while "//picture" has 9 and fails.
        if (path.size() > suffix.size() + 1 &&
            path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0) {
            const std::string id = path.substr(1, path.size() - suffix.size() - 1);
            if (!ValidId(id)) return GraphError(404, "Unsupported get request.", 100);
            const std::string type = Param(req, "type");
            const int size = type == "large" ? 200 : type == "normal" ? 100 : 50;
            Response r;
            r.body = AvatarPng(id, size);
            r.contentType = "image/png";
            return r;
        }
        return std::nullopt;
    }
};

// One user without a valid id rejects the whole text, whereas softer gaps are filled in: a missing
// name becomes the id, a missing email stays empty, and friends that are not strings are dropped.
Expected<std::vector<GraphServer::User>> GraphServer::ParseUsers(std::string_view json) {
    auto doc = ParseJsonText(json);
    if (!doc) return MakeError("not JSON: " + doc.error());
    if (!doc->is_object() || !(*doc)["users"].is_array()) return MakeError("expected {\"users\": [...]}");
    std::vector<User> users;
    for (const Json& u : (*doc)["users"].elements()) {
        if (!u.is_object() || !u.contains("id") || !u["id"].is_string() ||
            !ValidId(u["id"].get<std::string>()))
            return MakeError("every user needs an \"id\" of 1-64 letters, digits, '_', '-' or '.'");
        User user;
        user.id = u["id"].get<std::string>();
        user.name = u.contains("name") && u["name"].is_string() ? u["name"].get<std::string>() : user.id;
        user.email = u.contains("email") && u["email"].is_string() ? u["email"].get<std::string>() : "";
        if (u.contains("friends") && u["friends"].is_array())
            for (const Json& f : u["friends"].elements())
                if (f.is_string()) user.friends.push_back(f.get<std::string>());
        users.push_back(std::move(user));
    }
    return users;
}

// The handlers keep references to Impl and to this object. Impl sits on the heap and the class
// cannot be copied, so both addresses hold for the server's lifetime.
GraphServer::GraphServer(std::vector<User> users, Options options) : impl_(std::make_unique<Impl>()) {
    impl_->users = std::move(users);
    impl_->options = std::move(options);
    Impl& im = *impl_;
    im.http.Handle("POST", "/device/login", [&im](const Request& r) { return im.DeviceLogin(r); });
    im.http.Handle("POST", "/device/login_status", [&im](const Request& r) { return im.LoginStatus(r); });
    im.http.Handle("GET", "/device", [&im](const Request& r) { return im.DevicePage(r); });
    im.http.Handle("GET", "/_control/approve",
                   [this](const Request& r) { return impl_->ApproveAnswer(r, *this); });
    im.http.HandleOther([&im](const Request& r) { return im.Other(r); });
}

// Serving must stop before the members go: the mutex and the maps are declared after http in Impl
// and would be destroyed ahead of it.
GraphServer::~GraphServer() { Stop(); }

Status GraphServer::Start(int port) { return impl_->http.Start(port); }
void GraphServer::Stop() { impl_->http.Stop(); }
int GraphServer::port() const { return impl_->http.port(); }
std::string GraphServer::Url(const std::string& path) const { return impl_->http.Url(path); }
const GraphServer::Options& GraphServer::options() const { return impl_->options; }
ContentServer& GraphServer::http() { return impl_->http; }
std::vector<std::string> GraphServer::RequestedPaths() const { return impl_->http.RequestedPaths(); }

std::string GraphServer::LastUserCode() const {
    std::lock_guard<std::mutex> l(impl_->lock);
    return impl_->lastUserCode;
}

// The user is checked before the entry changes, so a failed call leaves the login waiting as it
// was. The token itself is made by the next accepted poll.
bool GraphServer::Approve(const std::string& userCode, const std::string& userId) {
    std::lock_guard<std::mutex> l(impl_->lock);
    Impl::Pending* p = impl_->ByUserCode(userCode);
    if (!p || !impl_->Find(userId)) return false;
    p->approvedFor = userId;
    return true;
}

bool GraphServer::Deny(const std::string& userCode) {
    std::lock_guard<std::mutex> l(impl_->lock);
    Impl::Pending* p = impl_->ByUserCode(userCode);
    if (!p) return false;
    p->denied = true;
    return true;
}

void GraphServer::SetAutoApprove(std::string userId) {
    std::lock_guard<std::mutex> l(impl_->lock);
    impl_->options.autoApprove = std::move(userId);
}

std::optional<std::string> GraphServer::UserForToken(const std::string& token) const {
    std::lock_guard<std::mutex> l(impl_->lock);
    auto it = impl_->tokens.find(token);
    if (it == impl_->tokens.end()) return std::nullopt;
    return it->second;
}

std::string GraphServer::AvatarPng(std::string_view id, int size) {
    // A colour from the id, a head and shoulders in a lighter tone on it.
    uint32_t h = 2166136261u;
    // FNV-1a hash of the id; the unsigned arithmetic wraps by design, so the same id gives the
    // same colour on every run.
    for (unsigned char c : id) h = (h ^ c) * 16777619u;
    // The hue runs from 0 to just under 6, one unit per sector of the colour circle. A hash
    // remainder of 90 gives 1.5 and x = 0.5, so case 1 sets r = 0.5, g = 1, b = 0.
    const float hue = static_cast<float>(h % 360) / 60.0f;
    const float x = 1 - std::fabs(std::fmod(hue, 2.0f) - 1);
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(hue)) {
        case 0:
            r = 1, g = x;
            break;
        case 1:
            r = x, g = 1;
            break;
        case 2:
            g = 1, b = x;
            break;
        case 3:
            g = x, b = 1;
            break;
        case 4:
            r = x, b = 1;
            break;
        default:
            r = 1, b = x;
    }
    // Maps 0..1 to a range that stays within a byte. For r = 0.5 the background gets 255 * 0.475 =
    // 121 and the figure 255 * 0.875 = 223.
    auto tone = [](float c, float lo, float span) { return static_cast<uint8_t>(255 * (lo + span * c)); };
    const uint8_t bg[3] = {tone(r, 0.25f, 0.45f), tone(g, 0.25f, 0.45f), tone(b, 0.25f, 0.45f)};
    const uint8_t fg[3] = {tone(r, 0.75f, 0.25f), tone(g, 0.75f, 0.25f), tone(b, 0.75f, 0.25f)};
    std::string raw;
    // One filter byte plus three colour bytes per pixel in each row: 100 rows of 301 bytes for a
    // size of 100.
    raw.reserve(static_cast<size_t>(size) * (size * 3 + 1));
    const float s = static_cast<float>(size);
    for (int py = 0; py < size; ++py) {
        raw += '\0';  // no filter
        for (int px = 0; px < size; ++px) {
            // Pixel centres scaled to 0..1, so the drawing looks the same at every size.
            const float fx = (px + 0.5f) / s, fy = (py + 0.5f) / s;
            const float head = (fx - 0.5f) * (fx - 0.5f) + (fy - 0.38f) * (fy - 0.38f);
            // An ellipse centred on the bottom edge, so its upper half shows as shoulders; the
            // head is a circle above it with a radius of about 0.19.
            const float body = (fx - 0.5f) * (fx - 0.5f) / 0.1f + (fy - 1.0f) * (fy - 1.0f) / 0.12f;
            const uint8_t* c = head < 0.035f || body < 1.0f ? fg : bg;
            raw.append(reinterpret_cast<const char*>(c), 3);
        }
    }
    // Goes in as the room available and comes back as the bytes used, which is why the buffer is
    // shrunk afterwards.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
              reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 6);
    packed.resize(packedSize);
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    PutU32(ihdr, static_cast<uint32_t>(size));
    PutU32(ihdr, static_cast<uint32_t>(size));
    // The explicit length is needed because the literal contains zero bytes, at which a plain
    // conversion would stop.
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
    Chunk(png, "IHDR", ihdr);
    Chunk(png, "IDAT", packed);
    Chunk(png, "IEND", "");
    return png;
}

}  // namespace platform
