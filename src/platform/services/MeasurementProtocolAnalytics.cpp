/*
 * Queues analytics events under a lock and sends them in batches as JSON POST requests. LogEvent
 * checks names and stamps the time; Poll settles a finished request, then lets SendNext start
 * another when a batch is full, the oldest event has waited long enough or a flush was asked for.
 * Events are accepted only once collection is enabled with complete settings. The request, the
 * flush flag and the delivered count have no lock and belong to the main thread.
 */
#include "platform/services/MeasurementProtocolAnalytics.h"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>
#include <vector>

#include "platform/core/Environment.h"
#include "platform/core/Log.h"
#include "platform/net/HttpRequest.h"
#include "platform/serial/Json.h"
#include "platform/storage/Storage.h"

namespace platform {
namespace {

AnalyticsBackend* g_analyticsBackend = nullptr;

struct MpEvent {
    std::string name;
    std::map<std::string, std::string> params;
    TILES_FIELDS(MpEvent, name, params)
};
struct MpUserProperty {
    std::string value;
    TILES_FIELDS(MpUserProperty, value)
};
// The field names are the JSON keys of the request body, so renaming one changes what is sent.
struct MpBody {
    std::string app_instance_id;
    std::string user_id;
    std::vector<MpEvent> events;
    std::map<std::string, MpUserProperty> user_properties;
    TILES_FIELDS(MpBody, app_instance_id, user_id, events, user_properties)
};

// Encodes bytes outside the unreserved set, so an & inside a value cannot split the query: a&b
// becomes a%26b. The unsigned char keeps c >> 4 within 0 to 15 for bytes above 127.
std::string QueryEscape(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string Cut(const std::string& text, size_t n) { return text.size() <= n ? text : text.substr(0, n); }

}  // namespace

AnalyticsBackend* AnalyticsBackend::Current() { return g_analyticsBackend; }
void AnalyticsBackend::SetCurrent(AnalyticsBackend* backend) { g_analyticsBackend = backend; }

bool IsValidAnalyticsName(const std::string& name) {
    // The cast matters for bytes above 127: isalpha is undefined for a negative char.
    if (name.empty() || name.size() > 40 || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '_') return false;
    return true;
}

MeasurementProtocolAnalytics::Settings MeasurementProtocolAnalytics::SettingsFromEnvironment() {
    Settings s;
    s.endpoint = EnvText("TILES_ANALYTICS_ENDPOINT");
    s.firebaseAppId = EnvText("TILES_ANALYTICS_APP_ID");
    s.apiSecret = EnvText("TILES_ANALYTICS_SECRET");
    return s;
}

MeasurementProtocolAnalytics::MeasurementProtocolAnalytics(Settings settings)
    : settings_(std::move(settings)) {
    // The device identifier fills in for a missing instance id; one shorter than 32 characters is
    // taken whole.
    if (settings_.appInstanceId.empty())
        settings_.appInstanceId = Storage::DeviceUniqueIdentifier().substr(0, 32);
}

MeasurementProtocolAnalytics::~MeasurementProtocolAnalytics() {
    // No later Poll would collect the result of a request still running.
    if (request_) request_->Abort();
}

// Reads only settings that stay fixed after construction, so it takes no lock and can be called
// while lock_ is held, as SetAnalyticsCollectionEnabled does.
DependencyStatus MeasurementProtocolAnalytics::CheckDependencies() const {
    const bool configured =
        !settings_.endpoint.empty() && !settings_.firebaseAppId.empty() && !settings_.apiSecret.empty();
    return configured ? DependencyStatus::Available : DependencyStatus::UnavailableMissing;
}

void MeasurementProtocolAnalytics::FixDependencies(std::function<void(DependencyStatus)> done) {
    // Nothing here can supply missing settings; the answer still comes from another thread.
    const DependencyStatus status = CheckDependencies();
    // The closure holds done and status but not this, so the detached thread may outlive the
    // object.
    std::thread([done = std::move(done), status] { done(status); }).detach();
}

void MeasurementProtocolAnalytics::SetAnalyticsCollectionEnabled(bool enabled) {
    std::lock_guard<std::mutex> guard(lock_);
    // Enabling without complete settings leaves collection off. Turning it off discards the queue,
    // but not a request already under way.
    enabled_ = enabled && CheckDependencies() == DependencyStatus::Available;
    if (!enabled_) queue_.clear();
}

void MeasurementProtocolAnalytics::SetUserId(const std::string& userId) {
    std::lock_guard<std::mutex> guard(lock_);
    userId_ = userId;
}

void MeasurementProtocolAnalytics::LogEvent(const std::string& name, const Params& params) {
    if (!IsValidAnalyticsName(name)) {
        Log::Warning("analytics: event name not accepted: \"" + name + "\"");
        return;
    }
    // The time is only for measuring the wait in SendNext and is not sent.
    Event event{name, {}, SteadySeconds()};
    for (const auto& [key, value] : params) {
        if (!IsValidAnalyticsName(key)) {
            Log::Warning("analytics: parameter name not accepted: \"" + key + "\" of " + name);
            // Only this parameter is left out; the event itself is still queued.
            continue;
        }
        event.params.emplace_back(key, Cut(value, 100));
    }
    std::lock_guard<std::mutex> guard(lock_);
    if (!enabled_) return;
    // At the limit the oldest event makes room for the new one. dropped_ counts each loss, but
    // only the first is logged.
    if (queue_.size() >= settings_.maxQueued) {
        queue_.pop_front();
        if (dropped_++ == 0) Log::Warning("analytics: queue full, dropping the oldest events");
    }
    queue_.push_back(std::move(event));
}

void MeasurementProtocolAnalytics::SetUserProperty(const std::string& name, const std::string& value) {
    // Property names have a tighter limit than the 40 characters that IsValidAnalyticsName allows.
    if (!IsValidAnalyticsName(name) || name.size() > 24) {
        Log::Warning("analytics: user property name not accepted: \"" + name + "\"");
        return;
    }
    std::lock_guard<std::mutex> guard(lock_);
    // A known name is updated in place, so each property is held once. Properties are kept while
    // collection is off and go out with every later batch.
    for (auto& [key, v] : userProperties_)
        if (key == name) {
            v = Cut(value, 36);
            return;
        }
    userProperties_.emplace_back(name, Cut(value, 36));
}

size_t MeasurementProtocolAnalytics::queued() const {
    std::lock_guard<std::mutex> guard(lock_);
    return queue_.size();
}

// Only sets the flag: sending starts in the next Poll that finds no request running. The flag
// stays set until the queue is empty, so 60 waiting events go out as 25, 25 and 10.
void MeasurementProtocolAnalytics::Flush() { flushNow_ = true; }

void MeasurementProtocolAnalytics::Poll() {
    if (request_) {
        // One request at a time: until it is done, events gather in the queue.
        if (!request_->isDone()) return;
        // A failed batch cannot be repeated, as its events left the queue when it was built.
        if (request_->isNetworkError() || request_->isHttpError()) {
            Log::Warning("analytics: batch not delivered (" +
                         (request_->isNetworkError() ? request_->error()
                                                     : "HTTP " + std::to_string(request_->responseCode())) +
                         ")");
        } else {
            ++delivered_;
        }
        request_.reset();
    }
    SendNext();
}

void MeasurementProtocolAnalytics::SendNext() {
    MpBody body;
    {
        // Held only while the body is built, so other threads do not wait for the request to be
        // set up.
        std::lock_guard<std::mutex> guard(lock_);
        if (queue_.empty()) {
            flushNow_ = false;
            return;
        }
        // With the default of 2 seconds, an event queued at 10.0 is due from 12.0 on, or sooner if
        // 25 are waiting.
        const bool due = flushNow_ || queue_.size() >= kMaxEventsPerRequest ||
                         SteadySeconds() - queue_.front().queuedAt >= settings_.flushSeconds;
        if (!due) return;
        body.app_instance_id = settings_.appInstanceId;
        body.user_id = userId_.empty() ? settings_.appInstanceId : userId_;
        for (const auto& [key, value] : userProperties_) body.user_properties[key].value = value;
        while (!queue_.empty() && body.events.size() < kMaxEventsPerRequest) {
            Event& e = queue_.front();
            MpEvent out{e.name, {}};
            // The values can be moved out because the event is popped just below.
            for (auto& [key, value] : e.params) out.params[key] = std::move(value);
            body.events.push_back(std::move(out));
            queue_.pop_front();
        }
    }
    // This address contains the secret, so keep it out of log messages.
    const std::string url = settings_.endpoint + "?firebase_app_id=" + QueryEscape(settings_.firebaseAppId) +
                            "&api_secret=" + QueryEscape(settings_.apiSecret);
    request_ = HttpRequest::PostBody(url, ToJsonText(body), "application/json");
    request_->SetTimeout(settings_.timeoutSeconds);
    request_->Send();
}

}  // namespace platform
