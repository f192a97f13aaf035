#pragma once
// A static content server on 127.0.0.1 for development and tests: serves a folder over HTTP (the
// catalogue and localization tables under /data/Configs/, song files wherever the catalogue points)
// and can be told to misbehave — answer late, never, with an error status, in slow pieces, or with a
// body cut short — so every failure path of the downloads can be exercised.
//
// Faults are set from code (tests) or over HTTP on the control paths, for a server started with
// `tiles serve`:
//   GET
//   /_control/fault?path=/data/&status=500&delay_ms=0&truncate_after=100&hang=1&chunk_bytes=64&chunk_delay_ms=20
//   GET /_control/clear        removes every fault and forgets the request log
//   GET /_control/requests     the paths requested so far, as a JSON array
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Expected.h"

namespace platform {

class ContentServer {
public:
    struct Fault {
        std::string path = "";    // applies to request paths starting with this; empty: every path
        int status = 0;           // answer with this status and a short text instead; 0: normal answer
        int delayMs = 0;          // wait this long before answering
        long truncateAfter = -1;  // announce the full length but close the connection after this many bytes
        bool hang = false;        // never answer (until the server stops)
        size_t chunkBytes = 0;    // send the body in pieces of this size...
        int chunkDelayMs = 0;     // ...with this pause before each piece
    };
    struct Request {
        std::string method;
        std::string path;
        std::string body;
        std::multimap<std::string, std::string> params;  // query and form fields
        std::multimap<std::string, std::string> headers;
    };
    struct Response {
        int status = 200;
        std::string body;
        std::string contentType = "text/plain";
        std::string location = "";  // sent as the Location header (redirects)
    };
    using Handler = std::function<Response(const Request&)>;

    explicit ContentServer(std::string root);
    ~ContentServer();
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    // Serve HTTPS with this certificate and key (PEM files); call before Start.
    void UseTls(std::string certPath, std::string keyPath);
    // Listens on 127.0.0.1:port (0 picks a free port) and serves on background threads.
    Status Start(int port = 0);
    void Stop();
    bool running() const;
    int port() const { return port_; }
    const std::string& root() const { return root_; }
    // "http://127.0.0.1:PORT" (https with TLS) followed by `path`.
    std::string Url(const std::string& path = "") const;

    void AddFault(Fault fault);
    void ClearFaults();
    // Answers `method` ("GET" or "POST") on exactly `path` with `handler` instead of a file.
    void Handle(const std::string& method, const std::string& path, Handler handler);
    // Asked for every request no exact handler takes, before the folder; none: go on to the folder.
    using Fallback = std::function<std::optional<Response>(const Request&)>;
    void HandleOther(Fallback fallback);

    // Requests seen so far (control paths not counted).
    size_t RequestCount() const;
    std::vector<std::string> RequestedPaths() const;
    void ClearRequestLog();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string root_;
    int port_ = 0;
};

}  // namespace platform
