#include "platform/net/web/FetchTransport.h"

#include <emscripten/fetch.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/storage/File.h"

namespace platform {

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
    for (auto& [f, r] : running_) {
        f->userData = nullptr;
        emscripten_fetch_close(f);
    }
}

void FetchTransport::Start(const std::shared_ptr<HttpRequest>& request) {
    const std::string& url = request->url();
    if (url.rfind("file://", 0) == 0) {
        auto bytes = File::ReadAll(url.substr(7));
        if (!bytes) {
            request->TransportFinish(0, bytes.error());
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
    Running run{request, std::make_shared<std::string>()};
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
}

void FetchTransport::Abort(HttpRequest& request) {
    for (auto it = running_.begin(); it != running_.end(); ++it) {
        if (it->second.request.get() != &request) continue;
        emscripten_fetch_t* f = it->first;
        running_.erase(it);
        f->userData = nullptr;
        emscripten_fetch_close(f);  // cancels it; no callback follows
        return;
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
    it->second.request->TransportProgress(
        f->totalBytes > 0
            ? static_cast<float>(static_cast<double>(f->dataOffset + f->numBytes) / f->totalBytes)
            : -1.0f);
}

void FetchTransport::Finish(emscripten_fetch_t* f, bool ok) {
    auto it = running_.find(f);
    if (it == running_.end()) return;
    std::shared_ptr<HttpRequest> request = std::move(it->second.request);
    running_.erase(it);
    if (f->data && f->numBytes > 0) request->TransportAppend(f->data, static_cast<size_t>(f->numBytes));
    // Status 0 means the request never got an answer (no network, CORS refusal, time-out).
    if (f->status == 0)
        request->TransportFinish(0, ok ? "no answer" : std::string("network error: ") + f->statusText);
    else
        request->TransportFinish(f->status, {});
    emscripten_fetch_close(f);
}

}  // namespace platform
