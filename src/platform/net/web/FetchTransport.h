#pragma once
// Web requests through emscripten's Fetch (the browser's own fetch/XHR). The browser moves them
// between frames and calls back on the main thread, so Poll has nothing to do. file:// URLs read
// the page's virtual file system.
#include <map>
#include <memory>

#include "platform/net/HttpRequest.h"

struct emscripten_fetch_t;

namespace platform {

class FetchTransport : public HttpTransport {
public:
    ~FetchTransport() override;
    void Start(const std::shared_ptr<HttpRequest>& request) override;
    void Abort(HttpRequest& request) override;
    void Poll() override {}

    // Escapes a form value as application/x-www-form-urlencoded.
    static std::string FormEncode(const std::map<std::string, std::string>& form);

private:
    static void OnSuccess(emscripten_fetch_t* f);
    static void OnError(emscripten_fetch_t* f);
    static void OnProgress(emscripten_fetch_t* f);
    void Finish(emscripten_fetch_t* f, bool ok);

    struct Running {
        std::shared_ptr<HttpRequest> request;
        std::shared_ptr<std::string> body;
    };
    std::map<emscripten_fetch_t*, Running> running_;
};

}  // namespace platform
