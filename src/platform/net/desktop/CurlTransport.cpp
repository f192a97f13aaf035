/*
 * Runs web and local-file requests on one curl multi handle, without waiting for the network.
 * Start sets up an easy handle and lists it; the transfer then advances only in Poll, which lets
 * curl work, finishes ended transfers, gives up stalled ones and reports progress. Body bytes go
 * from OnBody straight into the request during that curl call. A listed transfer ends by Remove
 * first and TransportFinish second, on a request pointer copied beforehand, so the finish call
 * meets a list without that entry. The list and the multi handle are shared without a lock, so
 * calls must not overlap between threads.
 */
#include "platform/net/desktop/CurlTransport.h"

#include <curl/curl.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/core/Log.h"

namespace platform {

// Has no destructor that frees the curl handles: Remove does it for a listed transfer, Start for
// one that curl refused.
struct CurlTransport::Transfer {
    std::shared_ptr<HttpRequest> request;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};
    bool tooLarge = false;
    size_t lastBytes = 0;
    // Starts at creation, so the stall time also covers connecting, before any byte has come.
    std::chrono::steady_clock::time_point lastData = std::chrono::steady_clock::now();
};

namespace {

CURLM* Multi(void* m) { return static_cast<CURLM*>(m); }

// Returning n tells curl that the whole chunk was taken. With a limit of 100 and 90 bytes held, a
// chunk of 11 exceeds the 10 left and none of it is appended. The subtraction relies on the held
// bytes never being above the limit.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<CurlTransport::Transfer*>(user);
    HttpRequest& request = *t->request;
    const size_t n = size * count;
    // Checked as the bytes arrive: an endless answer, announced or not, stops at the limit.
    if (request.maxBodyBytes() > 0 && n > request.maxBodyBytes() - request.downloadedBytes()) {
        t->tooLarge = true;
        return 0;  // curl ends the transfer with a write error
    }
    request.TransportAppend(data, n);
    return n;
}

bool HasScheme(const std::string& url, std::string_view scheme) {
    if (url.size() < scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
}

bool IsFileUrl(const std::string& url) { return HasScheme(url, "file:"); }

// Both sides are percent-escaped, so {a: "1 2", b: ""} becomes "a=1%202&b=". Passing the length
// keeps zero bytes inside a value; for an empty string curl measures the text itself and still
// gets nothing.
std::string FormBody(CURL* easy, const std::map<std::string, std::string>& form) {
    std::string body;
    for (const auto& [key, value] : form) {
        if (!body.empty()) body += '&';
        char* k = curl_easy_escape(easy, key.data(), static_cast<int>(key.size()));
        char* v = curl_easy_escape(easy, value.data(), static_cast<int>(value.size()));
        if (k) body += k;
        body += '=';
        if (v) body += v;
        curl_free(k);
        curl_free(v);
    }
    return body;
}

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

CurlTransport::CurlTransport() {
    GlobalInit();
    // May be null on failure; Start checks for that and ends each request with an error.
    multi_ = curl_multi_init();
}

CurlTransport::~CurlTransport() {
    if (Http::transport() == this) Http::SetTransport(nullptr);
    // Taking the last entry each time means the erase shifts nothing. The easy handles must be
    // gone before the multi handle is cleaned up.
    while (!transfers_.empty()) {
        auto request = transfers_.back()->request;
        Remove(transfers_.size() - 1);
        request->TransportFinish(0, "Request aborted");
    }
    curl_multi_cleanup(Multi(multi_));
}

CurlTransport& CurlTransport::Install(Engine& engine) {
    auto& transport = engine.GetSystem<CurlTransport>();
    Http::SetTransport(&transport);
    Http::SetReachabilityProbe(&CurlTransport::HasNetworkInterface);
    return transport;
}

void CurlTransport::Start(const std::shared_ptr<HttpRequest>& request) {
    if (!multi_) {
        request->TransportFinish(0, "Web requests unavailable");
        return;
    }
    // Local files need no network, so they still load while offline is forced.
    if (Http::IsForcedOffline() && !IsFileUrl(request->url())) {
        request->TransportFinish(0, "Offline: network access is turned off");
        return;
    }
    // On the heap because curl keeps raw pointers to this object and its error buffer; growth of
    // the vector moves only the unique_ptr.
    auto t = std::make_unique<Transfer>();
    t->request = request;
    t->easy = curl_easy_init();
    if (!t->easy) {
        request->TransportFinish(0, "Web requests unavailable");
        return;
    }
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, request->url().c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    // Keeps curl from using signals for name-lookup time-outs, which would affect the whole
    // process.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "tiles/" TILES_VERSION);
    // Web and local files only; a redirect may never lead to a local file, nor from https to http.
    // Headers of the caller's own (keys) go to every host curl is redirected to, so a request that
    // carries them follows no redirect at all.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,file");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR,
                     HasScheme(request->url(), "https:") ? "https" : "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, request->carriesCredentials() ? 0L : 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // Seconds become whole milliseconds, rounded: 0.25 gives 250. Zero or less leaves curl's
    // default, no overall limit.
    if (request->timeout() > 0)
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(request->timeout() * 1000.0f + 0.5f));
    if (request->method() == HttpRequest::Method::Post) {
        // A body given whole (PostBody) brings its own Content-Type; otherwise the form fields.
        const bool rawBody = request->headers().count("Content-Type") > 0;
        std::string body = rawBody ? request->requestBody() : FormBody(e, request->form());
        // The size has to be set before the copy, or curl would measure the body with strlen and
        // cut it at the first zero byte. The copy is needed because body dies at the end of this
        // block.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, body.c_str());
        if (!rawBody)
            t->headers = curl_slist_append(t->headers, "Content-Type: application/x-www-form-urlencoded");
    }
    for (const auto& [name, value] : request->headers())
        t->headers = curl_slist_append(t->headers, (name + ": " + value).c_str());
    // curl keeps only the pointer, so the list must outlive the transfer; Remove frees it after
    // the easy handle.
    if (t->headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);

    if (curl_multi_add_handle(Multi(multi_), e) != CURLM_OK) {
        curl_slist_free_all(t->headers);
        curl_easy_cleanup(e);
        request->TransportFinish(0, "Web request could not start");
        return;
    }
    transfers_.push_back(std::move(t));
}

// Detaches the easy handle from the multi handle before destroying it, as curl requires. The erase
// invalidates references into the entry and shifts later indexes down by one. The request is not
// told, so the caller copies its pointer first and finishes it afterwards.
void CurlTransport::Remove(size_t index) {
    auto& t = transfers_[index];
    curl_multi_remove_handle(Multi(multi_), t->easy);
    curl_easy_cleanup(t->easy);
    curl_slist_free_all(t->headers);
    transfers_.erase(transfers_.begin() + static_cast<long>(index));
}

// The copied pointer keeps the request alive: the list may hold the last owner, and the reference
// would dangle after Remove. A request that is not listed is left alone.
void CurlTransport::Abort(HttpRequest& request) {
    for (size_t i = 0; i < transfers_.size(); ++i) {
        if (transfers_[i]->request.get() != &request) continue;
        auto keep = transfers_[i]->request;
        Remove(i);
        keep->TransportFinish(0, "Request aborted");
        return;
    }
}

void CurlTransport::Poll() {
    if (transfers_.empty()) return;
    int running = 0;
    curl_multi_perform(Multi(multi_), &running);

    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(Multi(multi_), &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        // Both values are copied now because msg is no longer valid once Remove has detached the
        // handle.
        CURL* e = msg->easy_handle;
        CURLcode result = msg->data.result;
        auto it =
            std::find_if(transfers_.begin(), transfers_.end(), [e](const auto& t) { return t->easy == e; });
        if (it == transfers_.end()) continue;
        long code = 0;
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &code);
        std::string error;
        // Tested first, since the refusal in OnBody reaches curl as a mere write error, which
        // would hide the real cause.
        if ((*it)->tooLarge)
            error = TooLargeError((*it)->request->maxBodyBytes());
        else if (result != CURLE_OK)
            error = (*it)->errorText[0] ? (*it)->errorText : curl_easy_strerror(result);
        auto request = (*it)->request;
        // An unfollowed redirect is no answer: its body is not what the caller asked for.
        if (error.empty() && code >= 300 && code < 400 && request->carriesCredentials())
            error =
                "Redirect (HTTP " + std::to_string(code) + ") not followed: the request carries credentials";
        Remove(static_cast<size_t>(it - transfers_.begin()));
        // The HTTP code is passed along even with an error: a body cut off after a 200 header ends
        // with 200 and an error text.
        request->TransportFinish(code, std::move(error));
    }

    // A transfer that got no byte for its stall time (connecting, waiting for the answer or in the
    // middle of the body) is given up, whatever its overall time-out.
    const auto now = std::chrono::steady_clock::now();
    for (size_t i = 0; i < transfers_.size();) {
        Transfer& t = *transfers_[i];
        const size_t bytes = t.request->downloadedBytes();
        // Bytes that curl delivered earlier in this same Poll count here, before the stall test.
        if (bytes != t.lastBytes) {
            t.lastBytes = bytes;
            t.lastData = now;
        }
        const float stall = t.request->stallTimeout();
        if (stall > 0 && now - t.lastData > std::chrono::duration<float>(stall)) {
            auto request = t.request;
            // Destroys what t refers to, hence the copies of request and stall. The next entry
            // slides into index i, so i is not advanced.
            Remove(i);
            request->TransportFinish(0, StalledError(stall));
            continue;
        }
        ++i;
    }

    for (const auto& t : transfers_) {
        curl_off_t total = -1;
        curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
        long code = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code);
        // With 50 of 200 bytes in, progress is 0.25. Before any response code, or for an announced
        // length of zero, nothing is reported.
        if (total > 0) {
            float p = static_cast<float>(static_cast<double>(t->request->downloadedBytes()) /
                                         static_cast<double>(total));
            t->request->TransportProgress(std::min(p, 1.0f));
        } else if (code != 0 && total < 0) {
            t->request->TransportProgress(-1);  // headers are in but the size is not known
        }
    }
}

bool CurlTransport::HasNetworkInterface() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return true;  // cannot tell: do not claim to be offline
    bool up = false;
    for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
        // The address may be null for an interface that has none. Link-level entries are passed
        // over below, as only an IPv4 or IPv6 address counts.
        if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK)) continue;
        if (!(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING)) continue;
        int family = a->ifa_addr->sa_family;
        up = family == AF_INET || family == AF_INET6;
    }
    freeifaddrs(list);
    return up;
}

}  // namespace platform
