#pragma once
// Web requests through emscripten's Fetch (the browser's own XHR). The browser moves them between
// frames and calls back on the main thread. The request's bounds hold as on the desktop: a body past
// its cap is given up as soon as the progress shows it, and a request that gets no byte for its stall
// time is given up too, by a browser timer (frames stop while the page is hidden). file:// URLs read
// the page's virtual file system.
#include <map>
#include <memory>
#include <string>

#include "platform/net/HttpRequest.h"

struct emscripten_fetch_t;

namespace platform {

class FetchTransport : public HttpTransport {
public:
    FetchTransport() = default;
    FetchTransport(const FetchTransport&) = delete;
    FetchTransport& operator=(const FetchTransport&) = delete;
    ~FetchTransport() override;
    void Start(const std::shared_ptr<HttpRequest>& request) override;
    void Abort(HttpRequest& request) override;
    // Gives up the requests that have stalled; the transport's own timer calls it.
    void Poll() override;

    // Escapes a form value as application/x-www-form-urlencoded.
    static std::string FormEncode(const std::map<std::string, std::string>& form);

private:
    struct Running {
        std::shared_ptr<HttpRequest> request;
        std::shared_ptr<std::string> body;
        double startedMs = 0;
        double lastDataMs = 0;  // when the last byte came in (the start until one does)
        unsigned long long lastBytes = 0;
    };
    using Iterator = std::map<emscripten_fetch_t*, Running>::iterator;

    static void OnSuccess(emscripten_fetch_t* f);
    static void OnError(emscripten_fetch_t* f);
    static void OnProgress(emscripten_fetch_t* f);
    static void OnTimer(void* self);
    void Finish(emscripten_fetch_t* f, bool ok);
    // Stops the browser's transfer and ends the request with `error`.
    void GiveUp(Iterator it, std::string error);
    void StopTimerWhenIdle();

    std::map<emscripten_fetch_t*, Running> running_;
    long timer_ = 0;  // the stall timer while requests run
};

}  // namespace platform
