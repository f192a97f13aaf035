/*
 * Carries the state of a web request from creation to its end and holds the process-wide settings
 * requests depend on: transport, download limits, offline switch and reachability probe. A request
 * copies the limits when made, Send hands it to the installed transport, and the transport reports
 * back through TransportFinish, which settles the outcome once. The globals have no locks, so
 * changing them while another thread uses them is a data race.
 */
#include "platform/net/HttpRequest.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/Log.h"

namespace platform {
namespace {
// Not owned: nothing here deletes it, so whoever installs a transport must keep it alive until
// another one or null is set.
HttpTransport* g_transport = nullptr;

// The environment is read once, on the first call; after that only SetForcedOffline changes the
// value. The match is exact, so "TRUE" does not count.
bool& ForcedOffline() {
    static bool offline = [] {
        const char* v = std::getenv("TILES_OFFLINE");
        return v && (std::strcmp(v, "1") == 0 || std::strcmp(v, "true") == 0 || std::strcmp(v, "yes") == 0);
    }();
    return offline;
}

// A non-negative number from the environment, or `fallback`.
double EnvNumber(const char* name, double fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    const double d = std::strtod(v, &end);
    // The whole text must be a number: "12abc" stops at 'a' and is refused. Writing !(d >= 0) also
    // catches NaN, for which d < 0 would be false, and the upper bound keeps infinity out of the
    // casts to size_t.
    if (*end != '\0' || !(d >= 0) || d > 1e9) {
        Log::Warning(std::string(name) + "=" + v + " is not a number of 0 or more; using the default");
        return fallback;
    }
    return d;
}

DownloadLimits& Limits() {
    static DownloadLimits limits = [] {
        DownloadLimits l;
        // The default goes in as megabytes and comes back as bytes: 256 << 20 gives 256 here and
        // the same byte count below. Fractions work too; 0.5 becomes 524288 bytes.
        const double mb = EnvNumber("TILES_DOWNLOAD_MAX_MB", static_cast<double>(l.maxBodyBytes >> 20));
        l.maxBodyBytes = static_cast<size_t>(mb * 1024 * 1024);
        const double tableMb =
            EnvNumber("TILES_DOWNLOAD_MAX_TABLE_MB", static_cast<double>(l.maxTableBytes >> 20));
        l.maxTableBytes = static_cast<size_t>(tableMb * 1024 * 1024);
        l.stallSeconds = static_cast<float>(EnvNumber("TILES_DOWNLOAD_STALL_SECONDS", l.stallSeconds));
        return l;
    }();
    return limits;
}

std::function<bool()>& ReachabilityProbe() {
    static std::function<bool()> probe;
    return probe;
}
}  // namespace

// The limits are copied, so a later SetDownloadLimits affects only requests made after it.
HttpRequest::HttpRequest(Method m, std::string url)
    : method_(m),
      url_(std::move(url)),
      maxBodyBytes_(Http::downloadLimits().maxBodyBytes),
      stallTimeout_(Http::downloadLimits().stallSeconds) {}

std::shared_ptr<HttpRequest> HttpRequest::Get(std::string url) {
    // The constructor is private, which std::make_shared cannot reach. The shared_ptr is required,
    // because Send calls shared_from_this.
    return std::shared_ptr<HttpRequest>(new HttpRequest(Method::Get, std::move(url)));
}

std::shared_ptr<HttpRequest> HttpRequest::Post(std::string url, std::map<std::string, std::string> form) {
    auto r = std::shared_ptr<HttpRequest>(new HttpRequest(Method::Post, std::move(url)));
    r->form_ = std::move(form);
    return r;
}

std::shared_ptr<HttpRequest> HttpRequest::PostBody(std::string url, std::string body,
                                                   std::string contentType) {
    auto r = std::shared_ptr<HttpRequest>(new HttpRequest(Method::Post, std::move(url)));
    r->requestBody_ = std::move(body);
    r->headers_["Content-Type"] = std::move(contentType);
    return r;
}

bool HttpRequest::carriesCredentials() const {
    for (const auto& [name, value] : headers_)
        if (name != "Content-Type") return true;
    return false;
}

void HttpRequest::Send() {
    if (sent_) return;
    sent_ = true;
    if (!g_transport) {
        TransportFinish(0, "No transport for web requests");
        return;
    }
    g_transport->Start(shared_from_this());
}

// A request not yet sent skips the transport and is finished here. The second check of done_
// covers a transport that already finished the request inside its own Abort.
void HttpRequest::Abort() {
    if (done_) return;
    if (sent_ && g_transport) g_transport->Abort(*this);
    if (!done_) TransportFinish(0, "Request aborted");
}

std::string HttpTransport::TooLargeError(size_t maxBodyBytes) {
    return "The answer is larger than the limit of " + std::to_string(maxBodyBytes) + " bytes";
}

std::string HttpTransport::StalledError(float stallSeconds) {
    char text[64];
    std::snprintf(text, sizeof text, "No data for %g s: the transfer stalled", stallSeconds);
    return text;
}

// The first call wins; later ones change nothing. A network error takes precedence over the code,
// so 404 with an error text sets only isNetworkError, while 404 without one sets isHttpError.
void HttpRequest::TransportFinish(long responseCode, std::string networkError) {
    if (done_) return;
    done_ = true;
    responseCode_ = responseCode;
    if (!networkError.empty()) {
        networkError_ = true;
        error_ = std::move(networkError);
    } else if (responseCode >= 400) {
        httpError_ = true;
        error_ = "HTTP/1.1 " + std::to_string(responseCode);
    } else {
        progress_ = 1;
    }
}

void Http::SetTransport(HttpTransport* transport) { g_transport = transport; }
HttpTransport* Http::transport() { return g_transport; }
const DownloadLimits& Http::downloadLimits() { return Limits(); }
void Http::SetDownloadLimits(const DownloadLimits& limits) { Limits() = limits; }
bool Http::IsInternetReachable() {
    if (ForcedOffline()) return false;
    auto& probe = ReachabilityProbe();
    return !probe || probe();
}
void Http::SetForcedOffline(bool offline) { ForcedOffline() = offline; }
bool Http::IsForcedOffline() { return ForcedOffline(); }
bool Http::IsWebUrl(const std::string& url) {
    const size_t sep = url.find("://");
    if (sep == std::string::npos || sep + 3 >= url.size() || url[sep + 3] == '/') return false;
    std::string scheme = url.substr(0, sep);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme == "http" || scheme == "https";
}
void Http::SetReachabilityProbe(std::function<bool()> probe) { ReachabilityProbe() = std::move(probe); }

}  // namespace platform
