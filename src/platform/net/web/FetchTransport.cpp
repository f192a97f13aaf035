#include "platform/net/web/FetchTransport.h"

#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/storage/File.h"

namespace platform {
namespace {

// emscripten_fetch_close only forgets the XHR of a running fetch: the transfer would go on, and its
// handlers would write into the freed fetch. Abort it first (its readystatechange marks the fetch
// done, so the close calls no handler either).
// clang-format off
EM_JS(void, AbortXhr, (unsigned id), {
    const xhr = Fetch.xhrs[id - 1];
    if (xhr && xhr.readyState > 0 && xhr.readyState < 4) xhr.abort();
});
// clang-format on

void Close(emscripten_fetch_t* f) {
    f->userData = nullptr;
    AbortXhr(f->id);
    emscripten_fetch_close(f);
}

constexpr double kStallCheckMs = 100;

}  // namespace

std::string FetchTransport::FormEncode(const std::map<std::string, std::string>& form) {
    std::string out;
    for (const auto& [key, value] : form) {
        if (!out.empty()) out += '&';
        for (const std::string* s : {&key, &value}) {
            for (unsigned char c : *s) {
                if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
                    out += static_cast<char>(c);
                } else {
                    char hex[4];
                    std::snprintf(hex, sizeof hex, "%%%02X", c);
                    out += hex;
                }
            }
            if (s == &key) out += '=';
        }
    }
    return out;
}

FetchTransport::~FetchTransport() {
    if (Http::transport() == this) Http::SetTransport(nullptr);
    while (!running_.empty()) GiveUp(running_.begin(), "Request aborted");
    StopTimerWhenIdle();
}

void FetchTransport::Start(const std::shared_ptr<HttpRequest>& request) {
    const std::string& url = request->url();
    if (url.rfind("file://", 0) == 0) {
        auto bytes = File::ReadAll(url.substr(7));
        if (!bytes) {
            request->TransportFinish(0, bytes.error());
            return;
        }
        if (request->maxBodyBytes() > 0 && bytes->size() > request->maxBodyBytes()) {
            request->TransportFinish(0, TooLargeError(request->maxBodyBytes()));
            return;
        }
        request->TransportAppend(bytes->data(), bytes->size());
        request->TransportFinish(200, {});
        return;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    const bool post = request->method() == HttpRequest::Method::Post;
    std::strcpy(attr.requestMethod, post ? "POST" : "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.onsuccess = &FetchTransport::OnSuccess;
    attr.onerror = &FetchTransport::OnError;
    attr.onprogress = &FetchTransport::OnProgress;
    attr.userData = this;
    attr.timeoutMSecs = static_cast<unsigned long>(request->timeout() * 1000);
    // The body stays in the running entry until the request ends.
    const double now = emscripten_get_now();
    Running run{request, std::make_shared<std::string>(), now, now, 0};
    std::map<std::string, std::string> headers = request->headers();
    if (post) {
        if (request->requestBody().empty()) {
            *run.body = FormEncode(request->form());
            headers.emplace("Content-Type", "application/x-www-form-urlencoded");
        } else {
            *run.body = request->requestBody();
        }
        attr.requestData = run.body->data();
        attr.requestDataSize = run.body->size();
    }
    // The header list is read before emscripten_fetch returns.
    std::vector<const char*> list;
    for (const auto& [k, v] : headers) {
        list.push_back(k.c_str());
        list.push_back(v.c_str());
    }
    list.push_back(nullptr);
    attr.requestHeaders = list.data();
    emscripten_fetch_t* f = emscripten_fetch(&attr, url.c_str());
    if (!f) {
        request->TransportFinish(0, "the browser refused the request");
        return;
    }
    running_.emplace(f, std::move(run));
    if (!timer_) timer_ = emscripten_set_interval(&FetchTransport::OnTimer, kStallCheckMs, this);
}

void FetchTransport::Abort(HttpRequest& request) {
    for (auto it = running_.begin(); it != running_.end(); ++it) {
        if (it->second.request.get() != &request) continue;
        Close(it->first);
        running_.erase(it);
        StopTimerWhenIdle();
        return;  // HttpRequest::Abort ends the request
    }
}

void FetchTransport::GiveUp(Iterator it, std::string error) {
    std::shared_ptr<HttpRequest> request = std::move(it->second.request);
    Close(it->first);
    running_.erase(it);
    StopTimerWhenIdle();
    request->TransportFinish(0, std::move(error));
}

void FetchTransport::StopTimerWhenIdle() {
    if (!running_.empty() || !timer_) return;
    emscripten_clear_interval(timer_);
    timer_ = 0;
}

void FetchTransport::OnTimer(void* self) { static_cast<FetchTransport*>(self)->Poll(); }

void FetchTransport::Poll() {
    // A request that got no byte for its stall time (connecting, waiting for the answer or in the
    // middle of the body) is given up, whatever its overall time-out.
    const double now = emscripten_get_now();
    for (auto it = running_.begin(); it != running_.end();) {
        const float stall = it->second.request->stallTimeout();
        if (stall > 0 && now - it->second.lastDataMs > stall * 1000.0) {
            auto next = std::next(it);
            GiveUp(it, StalledError(stall));
            it = next;
            continue;
        }
        ++it;
    }
}

void FetchTransport::OnSuccess(emscripten_fetch_t* f) {
    if (auto* self = static_cast<FetchTransport*>(f->userData)) self->Finish(f, true);
}
void FetchTransport::OnError(emscripten_fetch_t* f) {
    if (auto* self = static_cast<FetchTransport*>(f->userData)) self->Finish(f, false);
}
void FetchTransport::OnProgress(emscripten_fetch_t* f) {
    auto* self = static_cast<FetchTransport*>(f->userData);
    if (!self) return;
    auto it = self->running_.find(f);
    if (it == self->running_.end()) return;
    Running& run = it->second;
    // The bytes the browser holds so far; the body itself comes whole at the end.
    const unsigned long long received = f->dataOffset + f->numBytes;
    if (received != run.lastBytes) {
        run.lastBytes = received;
        run.lastDataMs = emscripten_get_now();
    }
    const size_t max = run.request->maxBodyBytes();
    if (max > 0 && received > max) return self->GiveUp(it, TooLargeError(max));
    run.request->TransportProgress(
        f->totalBytes > 0 ? std::min(1.0f, static_cast<float>(static_cast<double>(received) /
                                                              static_cast<double>(f->totalBytes)))
                          : -1.0f);
}

void FetchTransport::Finish(emscripten_fetch_t* f, bool ok) {
    auto it = running_.find(f);
    if (it == running_.end()) return;
    const Running& run = it->second;
    const size_t max = run.request->maxBodyBytes();
    // The progress may count the bytes on the wire: a compressed answer can unpack past the cap.
    if (max > 0 && f->numBytes > max) return GiveUp(it, TooLargeError(max));
    std::string error;
    // Status 0 means the request never got an answer (no network, CORS refusal, time-out).
    if (f->status == 0) {
        const float timeout = run.request->timeout();
        if (!ok && timeout > 0 && emscripten_get_now() - run.startedMs >= timeout * 1000.0)
            error = "Timed out after " + std::to_string(static_cast<int>(timeout * 1000)) + " ms";
        else
            error = ok ? "no answer" : std::string("network error: ") + f->statusText;
    }
    std::shared_ptr<HttpRequest> request = run.request;
    if (f->data && f->numBytes > 0) request->TransportAppend(f->data, static_cast<size_t>(f->numBytes));
    const long status = error.empty() ? f->status : 0;
    running_.erase(it);
    StopTimerWhenIdle();
    emscripten_fetch_close(f);
    request->TransportFinish(status, std::move(error));
}

}  // namespace platform
