/*
 * Makes each cloud call as a blocking curl transfer on a worker thread. CallFunction queues the
 * call under lock_ and starts a worker if too few are idle; Work takes calls in order, and Perform
 * sends each one and turns the outcome into an answer. Completions of performed calls run on the
 * worker, so they must suit a thread other than the caller's. lock_ guards the queue, the settings
 * and the idle count, while abort_ is atomic because transfers read it without the lock.
 */
#include "platform/services/desktop/ParseRestClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <exception>

#include "platform/core/Log.h"
#include "platform/services/ParseRest.h"

namespace platform {

namespace {

// Lives on Perform's stack for one transfer, and curl's callbacks reach it through their user
// pointer.
struct Transfer {
    std::string body;
    bool tooLarge = false;
    const std::atomic<bool>* stopping = nullptr;
};

// curl may deliver the body in many pieces, so the limit is checked against the running total.
// Returning fewer bytes than given makes curl end the transfer, and tooLarge lets Perform tell
// this from other write errors.
size_t OnAnswerBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->body.size() + n > ParseRest::kMaxAnswerBytes) {
        t->tooLarge = true;
        return 0;
    }
    t->body.append(data, n);
    return n;
}

// A non-zero return makes curl abort the transfer, which is how the destructor cuts short a call
// in flight.
int OnAnswerProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return t->stopping && t->stopping->load() ? 1 : 0;
}

CloudAnswer Failure(long status, std::string message, int code = 0) {
    return ParseRest::Failure(status, std::move(message), code);
}

}  // namespace

ParseRestClient::ParseRestClient(int workers) : workers_(std::max(1, workers)) {
    static std::once_flag once;
    // curl's global set-up must come before its other use and runs once per process, however many
    // clients are made.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Must not run from a completion on a worker, since that thread would have to join itself.
ParseRestClient::~ParseRestClient() {
    std::deque<Job> left;
    {
        std::lock_guard guard(lock_);
        // Changed under the lock, so a worker about to sleep cannot miss the wake-up that follows.
        stopping_ = true;
        abort_.store(true);
        left.swap(queue_);
    }
    wake_.notify_all();
    // Joined without the lock, which the workers need in order to leave. The calls left over
    // complete afterwards, on the destroying thread.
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
    if (!ParseRest::ValidFunctionName(name)) {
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
        // The call is in the queue before the count is compared: with one idle worker and one call
        // no thread starts, but a second call queued before that worker wakes makes 1 < 2 and
        // starts one.
        queue_.push_back({name, std::move(params), std::move(done)});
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
            // The condition is tested again after each wake-up, as a wait may end for no reason or
            // another worker may have taken the call.
            wake_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
            --idle_;
            if (stopping_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
            // Copied under the lock, so Initialize can change the settings while this call is
            // being made.
            settings = settings_;
            initialized = initialized_;
        }
        CloudAnswer answer =
            initialized ? Perform(job, settings) : Failure(0, "cloud client not initialized");
        if (!answer.ok()) Log::Debug("cloud: " + job.name + " failed: " + answer.error.message);
        if (!job.done) continue;
        // An exception that left the thread's function would end the whole process.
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
    auto call = ParseRest::BuildCall(settings, job.name, job.params);
    if (!call) return Failure(0, call.error());
    CURL* e = curl_easy_init();
    if (!e) return Failure(0, "web requests unavailable");
    Transfer t;
    t.stopping = &abort_;
    curl_slist* headers = nullptr;
    // curl copies each header line, so the temporary string may go, but the list itself must last
    // until the transfer is over.
    for (const auto& [name, value] : call->headers)
        headers = curl_slist_append(headers, (name + ": " + value).c_str());
    char errorText[CURL_ERROR_SIZE] = {};
    const long timeoutMs = ParseRest::TimeoutMs(settings);
    curl_easy_setopt(e, CURLOPT_URL, call->url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are not followed, so the key headers go only to the configured server; a 302
    // reaches ReadAnswer as a failure.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps curl from using signals for time-outs, which do not work well with several threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "tiles/" TILES_VERSION);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);
    // curl keeps only a pointer to the body, so `call` must outlive the transfer.
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(call->body.size()));
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, call->body.c_str());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnAnswerBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    // Without this curl never calls the progress function, and stopping could not interrupt a
    // transfer.
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &OnAnswerProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorText);
    const CURLcode result = curl_easy_perform(e);
    long status = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(e);

    // The order picks the clearest message: an answer that is too large also ends in a curl error,
    // so it is tested before the general case.
    if (result == CURLE_OPERATION_TIMEDOUT) return Failure(0, ParseRest::TimeoutMessage(settings));
    if (t.tooLarge)
        return Failure(status, "answer larger than " + std::to_string(ParseRest::kMaxAnswerBytes) + " bytes");
    if (result == CURLE_ABORTED_BY_CALLBACK) return Failure(0, "cloud client stopped");
    // curl may leave the buffer empty, and then its general text for the code is used.
    if (result != CURLE_OK) return Failure(0, errorText[0] ? errorText : curl_easy_strerror(result));
    return ParseRest::ReadAnswer(status, t.body);
}

}  // namespace platform
