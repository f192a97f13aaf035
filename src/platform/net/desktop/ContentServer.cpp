/*
 * Runs an httplib server on the loopback address in a background thread and answers from
 * registered handlers, a fallback or files below the root, with optional faults on the way. A
 * request is logged, matched against the faults, offered to an exact handler, then to the
 * fallback, and last resolved to a file. Worker threads and the owner share the faults, handlers
 * and log through one mutex, and a condition variable lets Stop wake requests that are being
 * delayed. UseTls has to come before Start, and the destructor stops the server before its state
 * goes away.
 */
#include "platform/net/desktop/ContentServer.h"

#include <httplib.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>

#include "platform/serial/Json.h"
#include "platform/storage/File.h"

namespace fs = std::filesystem;

namespace platform {

struct ContentServer::Impl {
    std::unique_ptr<httplib::Server> server;
    std::string certPath, keyPath;
    std::thread thread;
    // Lets the wait loop in Start finish when listening ends before the server was ever seen
    // running.
    std::atomic<bool> listenEnded{false};
    // Not recursive: code holding it must not call FaultFor, Pause or the public methods that take
    // it.
    mutable std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;
    std::vector<Fault> faults;
    std::map<std::pair<std::string, std::string>, Handler> handlers;
    Fallback fallback;
    std::vector<std::string> requested;

    // Sleeps up to `ms`; false when the server is stopping.
    bool Pause(int ms) {
        std::unique_lock<std::mutex> l(lock);
        // A negative time waits until Stop sets the flag, so this branch can only report a
        // stopping server.
        if (ms < 0) {
            wake.wait(l, [this] { return stopping; });
            return false;
        }
        // wait_for returns the predicate's value: false after a plain timeout, which makes Pause
        // return true and the caller carry on.
        return !wake.wait_for(l, std::chrono::milliseconds(ms), [this] { return stopping; });
    }

    // Searches from the newest fault back and returns the first whose path is a prefix; faults are
    // not merged. With a 500 on "/data/" and a later delay on "/data/Configs/", a request for
    // "/data/Configs/a.txt" gets only the delay. The result is a copy, so the caller can use it
    // without the lock.
    std::optional<Fault> FaultFor(const std::string& path) const {
        std::lock_guard<std::mutex> l(lock);
        for (auto it = faults.rbegin(); it != faults.rend(); ++it)
            if (path.compare(0, it->path.size(), it->path) == 0) return *it;
        return std::nullopt;
    }
};

namespace {

std::string ContentTypeOf(const std::string& path) {
    static const std::map<std::string, std::string> types = {{".txt", "text/plain; charset=utf-8"},
                                                             {".json", "application/json"},
                                                             {".mp3", "audio/mpeg"},
                                                             {".mid", "audio/midi"},
                                                             {".midi", "audio/midi"},
                                                             {".png", "image/png"},
                                                             {".jpg", "image/jpeg"},
                                                             {".wav", "audio/wav"},
                                                             {".ogg", "audio/ogg"},
                                                             {".html", "text/html; charset=utf-8"},
                                                             {".js", "text/javascript; charset=utf-8"},
                                                             {".wasm", "application/wasm"},
                                                             {".data", "application/octet-stream"},
                                                             {".css", "text/css; charset=utf-8"},
                                                             {".ttf", "font/ttf"},
                                                             {".otf", "font/otf"},
                                                             {".ttc", "font/collection"}};
    // Lowercased before the lookup, so "A.PNG" is still served as image/png.
    std::string ext = fs::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    auto it = types.find(ext);
    return it == types.end() ? "application/octet-stream" : it->second;
}

// The file under `root` that `urlPath` names, or none when it names nothing servable (a folder, a
// missing file, or anything that would leave the root).
std::optional<fs::path> Resolve(const std::string& root, const std::string& urlPath) {
    fs::path rel;
    size_t start = 0;
    // The <= gives the text after the last slash its turn, even when empty; start then moves to
    // size + 1 and ends the loop. "/a//b" yields "", "a", "" and "b", and the empty ones are
    // skipped.
    while (start <= urlPath.size()) {
        size_t end = urlPath.find('/', start);
        if (end == std::string::npos) end = urlPath.size();
        std::string seg = urlPath.substr(start, end - start);
        start = end + 1;
        if (seg.empty() || seg == ".") continue;
        // ".." is refused outright, even where it would stay inside the root. A backslash is a
        // separator on Windows and could hide a ".." within one segment; a NUL would cut the path
        // short in system calls.
        if (seg == ".." || seg.find('\\') != std::string::npos || seg.find('\0') != std::string::npos)
            return std::nullopt;
        rel /= seg;
    }
    if (rel.empty()) return std::nullopt;
    std::error_code ec;
    // Both paths are made canonical, which resolves links, so the comparison below sees real
    // locations. canonical also fails for a path that does not exist, which covers missing files.
    fs::path base = fs::canonical(root, ec);
    if (ec) return std::nullopt;
    fs::path full = fs::canonical(base / rel, ec);
    if (ec || !fs::is_regular_file(full, ec)) return std::nullopt;
    // A link inside the folder must not lead out of it.
    auto [b, f] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
    // The comparison goes by path component, not by character: with the root /srv/data, a target
    // in /srv/database differs at the second name and is refused.
    if (b != base.end()) return std::nullopt;
    return full;
}

// The browser build's wasm, packed files and fonts gain from gzip too; httplib itself compresses
// only text, JSON and scripts (and must not be given those twice).
bool Compressible(const std::string& contentType, const std::string& path) {
    // The ".data" files need the test on the path, because their content type is the same one
    // unknown extensions get.
    return contentType == "application/wasm" || contentType.rfind("font/", 0) == 0 ||
           fs::path(path).extension() == ".data";
}

bool AcceptsGzip(const httplib::Request& req) {
    const std::string accept = req.get_header_value("Accept-Encoding");
    return accept.find("gzip") != std::string::npos;
}

std::optional<std::string> Gzip(const std::string& in) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
    // format, as "Content-Encoding: gzip" requires.
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    // deflateBound gives room for the worst case, so a single deflate call with Z_FINISH can
    // complete. Any result but Z_STREAM_END is therefore treated as a failure.
    std::string out(deflateBound(&z, static_cast<uLong>(in.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    // The buffer was sized for the worst case; this cuts it to the bytes written.
    out.resize(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END) return std::nullopt;
    return out;
}

// A missing, non-numeric or out-of-range value gives the fallback. std::stoi stops at the first
// non-digit, so "20ms" reads as 20.
int ToInt(const httplib::Request& req, const char* name, int fallback) {
    if (!req.has_param(name)) return fallback;
    try {
        return std::stoi(req.get_param_value(name));
    } catch (...) {
        return fallback;
    }
}

}  // namespace

ContentServer::ContentServer(std::string root) : impl_(std::make_unique<Impl>()), root_(std::move(root)) {}

// Stop joins the thread first: destroying a joinable std::thread ends the process, and the request
// callbacks use this object.
ContentServer::~ContentServer() { Stop(); }

Status ContentServer::Start(int port) {
    if (running()) return MakeError("already running");
    Impl& im = *impl_;
    // Reset for a restart: if it stayed true after an earlier Stop, each delay would be cut off at
    // once.
    im.stopping = false;
    if (im.certPath.empty())
        im.server = std::make_unique<httplib::Server>();
    else
        im.server = std::make_unique<httplib::SSLServer>(im.certPath.c_str(), im.keyPath.c_str());
    auto& server = *im.server;
    if (!server.is_valid()) return MakeError("could not load the certificate or key");
    server.set_keep_alive_max_count(100);
    // Idle keep-alive connections hold a worker until this runs out, Stop() included.
    server.set_keep_alive_timeout(1);

    // The control routes are registered ahead of the ".*" routes, since httplib takes the first
    // pattern that matches. They do not pass through serve, so faults and the request log leave
    // them alone.
    server.Get("/_control/fault", [this](const httplib::Request& req, httplib::Response& res) {
        Fault f;
        f.path = req.has_param("path") ? req.get_param_value("path") : "";
        f.status = ToInt(req, "status", 0);
        f.delayMs = ToInt(req, "delay_ms", 0);
        // The fallback is -1, not 0, because 0 is a real setting: cut the body before its first
        // byte.
        f.truncateAfter = ToInt(req, "truncate_after", -1);
        f.hang = ToInt(req, "hang", 0) != 0;
        // Clamped before the cast, as a negative number would turn into a huge size_t.
        f.chunkBytes = static_cast<size_t>(std::max(0, ToInt(req, "chunk_bytes", 0)));
        f.chunkDelayMs = ToInt(req, "chunk_delay_ms", 0);
        AddFault(f);
        res.set_content("ok\n", "text/plain");
    });
    server.Get("/_control/clear", [this](const httplib::Request&, httplib::Response& res) {
        ClearFaults();
        ClearRequestLog();
        res.set_content("ok\n", "text/plain");
    });
    server.Get("/_control/requests", [this](const httplib::Request&, httplib::Response& res) {
        const platform::Json list = platform::ToJson(RequestedPaths());
        res.set_content(list.dump() + "\n", "application/json");
    });

    // Runs on httplib's worker threads, possibly several at once, so shared state is touched only
    // under the lock.
    auto serve = [this](const httplib::Request& req, httplib::Response& res) {
        Impl& im = *impl_;
        {
            // Logged before the fault applies, so requests that hang or fail are counted as well.
            // The scope ends before FaultFor, which takes the same mutex and would otherwise
            // deadlock.
            std::lock_guard<std::mutex> l(im.lock);
            im.requested.push_back(req.path);
        }
        std::optional<Fault> fault = im.FaultFor(req.path);
        // Faults apply in a fixed order: hang beats the rest, a delay comes before whatever
        // follows, and a status replaces the body. With status=500 and truncate_after=100 the
        // client gets the short text, uncut.
        if (fault && fault->hang) {
            im.Pause(-1);
            res.status = 503;
            return;
        }
        if (fault && fault->delayMs > 0 && !im.Pause(fault->delayMs)) return;
        if (fault && fault->status != 0) {
            res.status = fault->status;
            res.set_content("status " + std::to_string(fault->status) + "\n", "text/plain");
            return;
        }

        Response answer;
        Handler handler;
        Fallback fallback;
        {
            // The functions are copied under the lock and called after it is released. A handler
            // can then call AddFault or RequestCount without deadlock, and a slow one does not
            // hold up other requests.
            std::lock_guard<std::mutex> l(im.lock);
            auto it = im.handlers.find({req.method, req.path});
            if (it != im.handlers.end()) handler = it->second;
            fallback = im.fallback;
        }
        Request r{req.method, req.path, req.body, {}, {}};
        // Parameters and headers are copied only when a function is there to read them; plain file
        // requests skip the work.
        if (handler || fallback) {
            for (const auto& [k, v] : req.params) r.params.emplace(k, v);
            for (const auto& [k, v] : req.headers) r.headers.emplace(k, v);
        }
        std::optional<Response> other;
        if (!handler && fallback) other = fallback(r);
        if (handler) {
            answer = handler(r);
        } else if (other) {
            answer = std::move(*other);
        } else if (req.method != "GET") {
            res.status = 405;
            res.set_content("method not allowed\n", "text/plain");
            return;
        } else {
            // A folder's page: the browser build's tiles.html, else index.html.
            std::optional<fs::path> file;
            // Only a path ending in '/' gets a folder page. "/game" naming a folder is not a
            // regular file, so Resolve returns none and the answer is 404.
            if (!req.path.empty() && req.path.back() == '/') {
                file = Resolve(root_, req.path + "tiles.html");
                if (!file) file = Resolve(root_, req.path + "index.html");
            } else {
                file = Resolve(root_, req.path);
            }
            auto bytes = file ? File::ReadAll(file->string()) : Expected<std::string>(MakeError("not found"));
            if (!bytes) {
                res.status = 404;
                res.set_content("not found\n", "text/plain");
                return;
            }
            answer.body = std::move(*bytes);
            // The type comes from the file found, not the request: "/" served from tiles.html
            // becomes text/html.
            answer.contentType = ContentTypeOf(file->string());
        }
        res.status = answer.status;
        if (!answer.location.empty()) res.set_header("Location", answer.location);
        // A fault with only a delay has done its part by now and takes the normal route. Gzip
        // stays on this route, so truncateAfter and chunkBytes count bytes of the uncompressed
        // body.
        if (!fault || (fault->truncateAfter < 0 && fault->chunkBytes == 0)) {
            if (answer.body.size() > 256 && AcceptsGzip(req) && Compressible(answer.contentType, req.path)) {
                // If packing fails, the body is still intact and goes out uncompressed.
                if (auto packed = Gzip(answer.body)) {
                    res.set_header("Content-Encoding", "gzip");
                    // Tells caches that the answer depends on the client's Accept-Encoding, so a
                    // packed copy is not handed to a client that cannot unpack it.
                    res.set_header("Vary", "Accept-Encoding");
                    answer.body = std::move(*packed);
                }
            }
            res.set_content(std::move(answer.body), answer.contentType);
            return;
        }
        // Pieces and cut-offs: announce the whole length, then send what the fault allows.
        auto body = std::make_shared<std::string>(std::move(answer.body));
        // Clamped to the body, so a cut-off beyond its end sends everything.
        size_t limit = fault->truncateAfter >= 0
                           ? std::min(body->size(), static_cast<size_t>(fault->truncateAfter))
                           : body->size();
        // Without a chunk size, a truncating fault sends all it may in one piece.
        size_t piece = fault->chunkBytes ? fault->chunkBytes : body->size();
        int pause = fault->chunkDelayMs;
        // httplib calls the provider after serve has returned, repeatedly and with a growing
        // offset, so the body lives in a shared_ptr the lambda holds. For 1000 bytes with
        // truncateAfter 100 and chunkBytes 64, it writes 64 bytes, then min(64, 100 - 64) = 36,
        // and at offset 100 returns false, which breaks the connection short of the announced
        // length.
        res.set_content_provider(
            body->size(), answer.contentType,
            [this, body, limit, piece, pause](size_t offset, size_t length, httplib::DataSink& sink) {
                if (offset >= limit) return false;  // drop the connection mid-body
                if (pause > 0 && !impl_->Pause(pause)) return false;
                size_t n = std::min({piece, length, limit - offset});
                return sink.write(body->data() + offset, n);
            });
    };
    server.Get(".*", serve);
    server.Post(".*", serve);

    // Binding happens on the calling thread, so a port already in use is returned as an error from
    // Start, and port_ is known before Url is needed.
    if (port == 0) {
        port_ = server.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) return MakeError("could not listen on 127.0.0.1");
    } else {
        if (!server.bind_to_port("127.0.0.1", port))
            return MakeError("could not listen on 127.0.0.1:" + std::to_string(port));
        port_ = port;
    }
    // Cleared before the thread exists; a true left from an earlier run would end the wait below
    // too soon.
    im.listenEnded = false;
    im.thread = std::thread([&im, &server] {
        server.listen_after_bind();
        im.listenEnded = true;
    });
    // A stop() before the loop runs would be lost, so Start returns only once it runs.
    while (!server.is_running() && !im.listenEnded) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return Status::Ok();
}

// The order matters: the flag and the wake-up come first so that requests sleeping in Pause
// return, because the join waits for the workers and a hanging request would block it forever.
// Calling it twice or before Start is harmless, as the server and the thread are both checked.
void ContentServer::Stop() {
    Impl& im = *impl_;
    {
        // Setting the flag under the lock keeps a waiter from missing the notification between
        // testing the flag and going to sleep.
        std::lock_guard<std::mutex> l(im.lock);
        im.stopping = true;
    }
    im.wake.notify_all();
    if (im.server) im.server->stop();
    if (im.thread.joinable()) im.thread.join();
}

bool ContentServer::running() const {
    // After Stop the thread is no longer joinable; if listening ended by itself, is_running is
    // what turns false.
    return impl_->thread.joinable() && impl_->server && impl_->server->is_running();
}

// Start reads these paths when it creates the server, but Url looks at certPath on each call.
// Changing it on a running server would alter the scheme of the URLs and not the socket.
void ContentServer::UseTls(std::string certPath, std::string keyPath) {
    impl_->certPath = std::move(certPath);
    impl_->keyPath = std::move(keyPath);
}

std::string ContentServer::Url(const std::string& path) const {
    // The port is the one set by the last Start that bound, or 0 before that, so ask for a URL
    // only after Start succeeds.
    return (impl_->certPath.empty() ? "http://127.0.0.1:" : "https://127.0.0.1:") + std::to_string(port_) +
           path;
}

void ContentServer::AddFault(Fault fault) {
    std::lock_guard<std::mutex> l(impl_->lock);
    impl_->faults.push_back(std::move(fault));
}

void ContentServer::ClearFaults() {
    std::lock_guard<std::mutex> l(impl_->lock);
    impl_->faults.clear();
}

// A second call for the same method and path replaces the first. Faults still apply before the
// handler runs, and an empty function acts as if none were registered.
void ContentServer::Handle(const std::string& method, const std::string& path, Handler handler) {
    std::lock_guard<std::mutex> l(impl_->lock);
    impl_->handlers[{method, path}] = std::move(handler);
}

void ContentServer::HandleOther(Fallback fallback) {
    std::lock_guard<std::mutex> l(impl_->lock);
    impl_->fallback = std::move(fallback);
}

// Counts repeats of the same path separately, since the log keeps one entry per request.
size_t ContentServer::RequestCount() const {
    std::lock_guard<std::mutex> l(impl_->lock);
    return impl_->requested.size();
}

std::vector<std::string> ContentServer::RequestedPaths() const {
    // The list is copied while locked, so the caller can walk it while new requests arrive.
    std::lock_guard<std::mutex> l(impl_->lock);
    return impl_->requested;
}

// Leaves the faults in place; the /_control/clear route calls ClearFaults as well.
void ContentServer::ClearRequestLog() {
    std::lock_guard<std::mutex> l(impl_->lock);
    impl_->requested.clear();
}

}  // namespace platform
