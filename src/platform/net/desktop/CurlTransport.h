#pragma once
// Web requests over libcurl's multi interface. One multi handle drives every transfer; Poll() (the
// engine's EarlyUpdate) lets curl do whatever I/O is ready without blocking, so a slow or silent
// server never stalls a frame and no thread is started per request.
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/net/HttpRequest.h"

namespace platform {

class CurlTransport : public HttpTransport, public EngineSystem {
public:
    CurlTransport();
    ~CurlTransport() override;
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    // The engine's transport (made on first use), routed to by HttpRequest::Send, with the desktop
    // reachability probe installed.
    static CurlTransport& Install(Engine& engine);

    void Start(const std::shared_ptr<HttpRequest>& request) override;
    void Abort(HttpRequest& request) override;
    void Poll() override;
    void EarlyUpdate() override { Poll(); }

    size_t activeCount() const { return transfers_.size(); }

    // Whether a network interface other than loopback is up.
    static bool HasNetworkInterface();

    struct Transfer;

private:
    void Remove(size_t index);

    void* multi_ = nullptr;  // CURLM*
    std::vector<std::unique_ptr<Transfer>> transfers_;
};

}  // namespace platform
