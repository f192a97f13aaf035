#pragma once
// Web requests advanced once per frame by the engine (no thread per request). Make one with Get or
// Post, Send it, then poll isDone() from a coroutine (`co_await platform::Done(*request)`) or a
// per-frame update. A request hands over the body's bytes; turning them into a sound or a picture
// is the asset layer's job. Transport: libcurl's multi interface on the desktop (desktop/CurlTransport),
// emscripten's Fetch in the browser (web/FetchTransport), and fakes in tests.
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace platform {

class HttpRequest;

// Moves requests forward; the engine calls Poll() once per frame.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    virtual void Start(const std::shared_ptr<HttpRequest>& request) = 0;
    virtual void Abort(HttpRequest& request) = 0;
    virtual void Poll() = 0;

    // How every transport words a request given up for its bounds.
    static std::string TooLargeError(size_t maxBodyBytes);
    static std::string StalledError(float stallSeconds);
};

class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
public:
    enum class Method { Get, Post };

    static std::shared_ptr<HttpRequest> Get(std::string url);
    // Form fields sent as application/x-www-form-urlencoded.
    static std::shared_ptr<HttpRequest> Post(std::string url, std::map<std::string, std::string> form);
    // A POST whose body is given whole (JSON for REST services); sets the Content-Type header.
    static std::shared_ptr<HttpRequest> PostBody(std::string url, std::string body, std::string contentType);

    // Seconds for the whole request; 0 means none.
    void SetTimeout(float seconds) { timeout_ = seconds; }
    // The largest body taken, in bytes (a larger one ends the request with a network error); 0:
    // no limit. Starts at Http::downloadLimits().
    void SetMaxBodyBytes(size_t bytes) { maxBodyBytes_ = bytes; }
    // Seconds without a byte coming in after which the request fails; 0: never. Starts at
    // Http::downloadLimits().
    void SetStallTimeout(float seconds) { stallTimeout_ = seconds; }
    void SetHeader(const std::string& name, const std::string& value) { headers_[name] = value; }
    // Starts the request through the current transport. Sending twice does nothing.
    void Send();
    // Stops a running request; it ends with a network error "Request aborted".
    void Abort();

    const std::string& url() const { return url_; }
    Method method() const { return method_; }
    const std::map<std::string, std::string>& form() const { return form_; }
    const std::map<std::string, std::string>& headers() const { return headers_; }
    // Headers of its own besides Content-Type (API keys, application ids and keys) count as
    // credentials: transports never follow a redirect for such a request, so they cannot travel to
    // a host the caller did not choose.
    bool carriesCredentials() const;
    // The body of a PostBody request; empty otherwise (transports then send the form fields).
    const std::string& requestBody() const { return requestBody_; }
    float timeout() const { return timeout_; }
    size_t maxBodyBytes() const { return maxBodyBytes_; }
    float stallTimeout() const { return stallTimeout_; }

    bool isDone() const { return done_; }
    float downloadProgress() const { return progress_; }  // 0..1; -1 while the size is unknown
    bool isNetworkError() const { return networkError_; }
    bool isHttpError() const { return httpError_; }
    long responseCode() const { return responseCode_; }
    const std::string& error() const { return error_; }
    const std::string& bytes() const { return body_; }  // the downloaded body
    const std::string& text() const { return body_; }
    size_t downloadedBytes() const { return body_.size(); }

    // For transports: report progress and the end of the request.
    void TransportAppend(const char* data, size_t n) { body_.append(data, n); }
    void TransportProgress(float progress) { progress_ = progress; }
    void TransportFinish(long responseCode, std::string networkError);

private:
    HttpRequest(Method m, std::string url);

    Method method_;
    std::string url_;
    std::map<std::string, std::string> form_;
    std::map<std::string, std::string> headers_;
    std::string requestBody_;
    float timeout_ = 0;
    size_t maxBodyBytes_ = 0;
    float stallTimeout_ = 0;
    bool sent_ = false;
    bool done_ = false;
    float progress_ = 0;
    bool networkError_ = false;
    bool httpError_ = false;
    long responseCode_ = 0;
    std::string error_;
    std::string body_;
};

// Held by a task that waits for a request: stops the request when the task goes away first.
struct AbortUnlessDone {
    std::shared_ptr<HttpRequest> request;
    ~AbortUnlessDone() {
        if (request && !request->isDone()) request->Abort();
    }
};

// Bounds every request starts with, so an endless or stalled answer can neither fill the memory
// nor keep a loading bar waiting for ever. Deployment settings: TILES_DOWNLOAD_MAX_MB,
// TILES_DOWNLOAD_MAX_TABLE_MB and TILES_DOWNLOAD_STALL_SECONDS in the environment override the
// defaults below (0 turns one off).
struct DownloadLimits {
    size_t maxBodyBytes = size_t{256} << 20;  // far above any song file or picture
    size_t maxTableBytes = size_t{16} << 20;  // text tables (catalogue, localization): parsed whole
    float stallSeconds = 30;
};

// The transport used by Send(); the desktop host installs curl, tests may install a fake.
// Without one, Send() fails the request at once with a network error.
class Http {
public:
    static void SetTransport(HttpTransport* transport);
    static const DownloadLimits& downloadLimits();
    static void SetDownloadLimits(const DownloadLimits& limits);
    static HttpTransport* transport();

    // Internet reachability as the platform sees it; SetForcedOffline makes it report "offline"
    // (tests, and players who want to stay offline). TILES_OFFLINE=1 in the environment and the
    // --offline option force it too. While forced offline the desktop transport refuses http(s)
    // requests; file:// URLs still work.
    static bool IsInternetReachable();
    static void SetForcedOffline(bool offline);
    static bool IsForcedOffline();
    // How the platform tells whether a network is up (the desktop host installs one); without a
    // probe the network counts as reachable.
    static void SetReachabilityProbe(std::function<bool()> probe);
    // An http:// or https:// address with a host: the only kind an address from outside (remote
    // configuration, catalogue) may be, so it never makes the game read a local file.
    static bool IsWebUrl(const std::string& url);
};

}  // namespace platform
