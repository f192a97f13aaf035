#include "platform/services/desktop/ParseRestClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <exception>

#include "platform/core/Log.h"

namespace platform {

namespace {

constexpr size_t kMaxAnswerBytes = 16u << 20;
constexpr int kMaxNesting = 64;

struct Transfer {
    std::string body;
    bool tooLarge = false;
    const std::atomic<bool>* stopping = nullptr;
};

size_t OnAnswerBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->body.size() + n > kMaxAnswerBytes) {
        t->tooLarge = true;
        return 0;
    }
    t->body.append(data, n);
    return n;
}

int OnAnswerProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return t->stopping && t->stopping->load() ? 1 : 0;
}

// Answers nested deeper than the cloud ever sends are refused before the parser sees them.
bool NestingWithin(const std::string& text, int limit) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}')
            --depth;
    }
    return true;
}

bool ValidFunctionName(const std::string& name) {
    return !name.empty() && name.size() <= 128 &&
           std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

CloudAnswer Failure(long status, std::string message, int code = 0) {
    CloudAnswer a;
    a.error = {code, status, std::move(message)};
    return a;
}

}  // namespace

ParseRestClient::ParseRestClient(int workers) : workers_(std::max(1, workers)) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

ParseRestClient::~ParseRestClient() {
    std::deque<Job> left;
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
        abort_.store(true);
        left.swap(queue_);
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
    for (auto& job : left)
        if (job.done) job.done(Failure(0, "cloud client stopped"));
}

void ParseRestClient::Initialize(const CloudSettings& settings) {
    std::lock_guard guard(lock_);
    settings_ = settings;
    while (!settings_.serverURL.empty() && settings_.serverURL.back() == '/') settings_.serverURL.pop_back();
    initialized_ = true;
}

void ParseRestClient::CallFunction(const std::string& name, Json params, Done done) {
    if (!ValidFunctionName(name)) {
        if (done) done(Failure(0, "not a cloud function name: " + name));
        return;
    }
    if (!params.is_object()) params = Json::object();
    {
        std::lock_guard guard(lock_);
        if (stopping_) {
            if (done) done(Failure(0, "cloud client stopped"));
            return;
        }
        queue_.push_back({name, params.dump(), std::move(done)});
        // A new worker only when none is free to take the call.
        if (threads_.size() < static_cast<size_t>(workers_) && idle_ < queue_.size())
            threads_.emplace_back([this] { Work(); });
    }
    wake_.notify_one();
}

void ParseRestClient::Work() {
    for (;;) {
        Job job;
        CloudSettings settings;
        bool initialized;
        {
            std::unique_lock guard(lock_);
            ++idle_;
            wake_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
            --idle_;
            if (stopping_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
            settings = settings_;
            initialized = initialized_;
        }
        CloudAnswer answer =
            initialized ? Perform(job, settings) : Failure(0, "cloud client not initialized");
        if (!answer.ok()) Log::Debug("cloud: " + job.name + " failed: " + answer.error.message);
        if (!job.done) continue;
        try {
            job.done(std::move(answer));
        } catch (const std::exception& e) {
            Log::Warning(std::string("cloud: completion of ") + job.name + " threw: " + e.what());
        } catch (...) {
            Log::Warning("cloud: completion of " + job.name + " threw");
        }
    }
}

CloudAnswer ParseRestClient::Perform(const Job& job, const CloudSettings& settings) {
    if (settings.serverURL.empty()) return Failure(0, "no cloud server address set");
    CURL* e = curl_easy_init();
    if (!e) return Failure(0, "web requests unavailable");
    Transfer t;
    t.stopping = &abort_;
    const std::string url = settings.serverURL + "/functions/" + job.name;
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Content-Type: application/json");
    headers = curl_slist_append(headers, ("X-Parse-Application-Id: " + settings.applicationId).c_str());
    headers = curl_slist_append(headers, ("X-Parse-Client-Key: " + settings.clientKey).c_str());
    char errorText[CURL_ERROR_SIZE] = {};
    const long timeoutMs = static_cast<long>(std::max(0.001f, settings.timeoutSeconds) * 1000.0f + 0.5f);
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "tiles/" TILES_VERSION);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.body.size()));
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, job.body.c_str());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnAnswerBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &OnAnswerProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorText);
    const CURLcode result = curl_easy_perform(e);
    long status = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(e);

    if (result == CURLE_OPERATION_TIMEDOUT)
        return Failure(0, "no answer within " + std::to_string(timeoutMs) + " ms");
    if (t.tooLarge)
        return Failure(status, "answer larger than " + std::to_string(kMaxAnswerBytes) + " bytes");
    if (result == CURLE_ABORTED_BY_CALLBACK) return Failure(0, "cloud client stopped");
    if (result != CURLE_OK) return Failure(0, errorText[0] ? errorText : curl_easy_strerror(result));
    return ReadAnswer(status, t.body);
}

CloudAnswer ParseRestClient::ReadAnswer(long httpStatus, const std::string& body) {
    std::optional<Json> doc;
    if (NestingWithin(body, kMaxNesting)) {
        if (auto j = ParseJsonText(body); j && j->is_object()) doc = std::move(*j);
    }
    if (httpStatus == 200) {
        if (!doc) return Failure(httpStatus, "answer is not a JSON object");
        Json* it = doc->find("result");
        if (!it) return Failure(httpStatus, "answer has no result");
        CloudAnswer a;
        a.result = std::move(*it);
        return a;
    }
    std::string message = "HTTP " + std::to_string(httpStatus);
    int code = 0;
    if (doc) {
        if (const Json* v = doc->find("error"); v && v->is_string()) message = v->get<std::string>();
        if (const Json* v = doc->find("code"); v && v->is_number_integer()) code = v->get<int>();
    }
    return Failure(httpStatus, std::move(message), code);
}
}  // namespace platform
