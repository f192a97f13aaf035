/*
 * Runs cloud calls without threads or locks, so its methods belong on one thread. CallFunction
 * puts a call in queue_, StartWaiting turns queued calls into web requests in running_ while there
 * is room, and EarlyUpdate looks at those once per frame and collects the ended ones. Calls that
 * fail before they go out are kept in ready_ for the next EarlyUpdate. Settings must be in place
 * before the first call, since a call started without them fails instead of waiting for them.
 */
#include "platform/services/ParseHttpClient.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/core/Environment.h"
#include "platform/core/Log.h"
#include "platform/net/HttpRequest.h"
#include "platform/services/ParseRest.h"

namespace platform {

namespace {

// The transport's own time-out is a backstop; the client's clock ends a call first, with its message.
constexpr float kTransportGraceSeconds = 1;

}  // namespace

// At least one slot is kept: with 0 or a negative limit StartWaiting would never take a call from
// the queue.
ParseHttpClient::ParseHttpClient(int maxInFlight)
    : maxInFlight_(static_cast<size_t>(std::max(1, maxInFlight))) {
    clock = &SteadySeconds;
}

ParseHttpClient::~ParseHttpClient() {
    // Set before any completion runs, so a completion that calls again is refused at once instead
    // of joining a queue that nobody will empty.
    stopping_ = true;
    if (CloudFunctions::Current() == this) CloudFunctions::SetCurrent(nullptr);
    std::vector<Finished> left = std::move(ready_);
    for (Running& r : running_) {
        r.request->Abort();
        left.push_back({std::move(r.name), std::move(r.done), ParseRest::Failure(0, "cloud client stopped")});
    }
    for (Job& j : queue_)
        left.push_back({std::move(j.name), std::move(j.done), ParseRest::Failure(0, "cloud client stopped")});
    running_.clear();
    queue_.clear();
    Deliver(left);
}

ParseHttpClient& ParseHttpClient::Install(Engine& engine) {
    auto& client = engine.GetSystem<ParseHttpClient>();
    CloudFunctions::SetCurrent(&client);
    return client;
}

// Settings are read when a call goes out: those still in queue_ use the new ones, while requests
// already sent keep their address and deadline.
void ParseHttpClient::Initialize(const CloudSettings& settings) {
    settings_ = settings;
    initialized_ = true;
}

// A bad name or a stopping client completes inside this call; other failures come through ready_
// on a later frame.
void ParseHttpClient::CallFunction(const std::string& name, Json params, Done done) {
    if (!ParseRest::ValidFunctionName(name)) {
        if (done) done(ParseRest::Failure(0, "not a cloud function name: " + name));
        return;
    }
    if (stopping_) {
        if (done) done(ParseRest::Failure(0, "cloud client stopped"));
        return;
    }
    queue_.push_back({name, std::move(params), std::move(done)});
    // Out at once rather than on the next frame: a call made as the page goes to the background
    // (the profile's upload) may see no further frame for a while.
    StartWaiting(ready_);
}

// A call that cannot go out lands in `finished` and takes no slot, so the loop moves straight on
// to the next one.
void ParseHttpClient::StartWaiting(std::vector<Finished>& finished) {
    while (running_.size() < maxInFlight_ && !queue_.empty()) {
        Job job = std::move(queue_.front());
        queue_.pop_front();
        if (!initialized_) {
            finished.push_back({std::move(job.name), std::move(job.done),
                                ParseRest::Failure(0, "cloud client not initialized")});
            continue;
        }
        auto call = ParseRest::BuildCall(settings_, job.name, job.params);
        if (!call) {
            finished.push_back(
                {std::move(job.name), std::move(job.done), ParseRest::Failure(0, call.error())});
            continue;
        }
        auto request =
            HttpRequest::PostBody(call->url, std::move(call->body), call->headers.at("Content-Type"));
        // PostBody already received the content type, so only the other headers are added here.
        for (const auto& [header, value] : call->headers)
            if (header != "Content-Type") request->SetHeader(header, value);
        // The floor of 1 ms keeps a zero or negative setting from giving a deadline in the past.
        // With a setting of 10 s the deadline is 10 s from now and the transport gives up after 11
        // s.
        const float timeout = std::max(0.001f, settings_.timeoutSeconds);
        request->SetTimeout(timeout + kTransportGraceSeconds);
        request->SetMaxBodyBytes(ParseRest::kMaxAnswerBytes);
        request->Send();
        running_.push_back({std::move(job.name), std::move(job.done), std::move(request), clock() + timeout});
    }
}

void ParseHttpClient::EarlyUpdate() {
    std::vector<Finished> finished = std::move(ready_);
    ready_.clear();
    const double now = clock();
    for (auto it = running_.begin(); it != running_.end();) {
        HttpRequest& request = *it->request;
        CloudAnswer answer;
        // Checked before the deadline, so an answer that is already in counts even when this frame
        // comes late.
        if (request.isDone()) {
            // Only a transport failure is reported here; HTTP error statuses go to ReadAnswer,
            // because their body may carry the cloud's own code and message.
            answer = request.isNetworkError() ? ParseRest::Failure(0, request.error())
                                              : ParseRest::ReadAnswer(request.responseCode(), request.text());
        } else if (now >= it->deadline) {
            request.Abort();
            answer = ParseRest::Failure(0, ParseRest::TimeoutMessage(settings_));
        } else {
            ++it;
            continue;
        }
        finished.push_back({std::move(it->name), std::move(it->done), std::move(answer)});
        it = running_.erase(it);
    }
    // After the loop, so the slots just freed are filled in the same frame, and running_ does not
    // grow while it is being iterated.
    StartWaiting(finished);
    // Last, so a completion that calls again finds the client in order.
    Deliver(finished);
}

// Expects a list the client no longer holds, because completions may call CallFunction and so
// change queue_, running_ and ready_. Exceptions stop here: one failing completion must not keep
// the others from running, nor escape the destructor.
void ParseHttpClient::Deliver(std::vector<Finished>& finished) {
    for (Finished& f : finished) {
        if (!f.answer.ok()) Log::Debug("cloud: " + f.name + " failed: " + f.answer.error.message);
        if (!f.done) continue;
        try {
            f.done(std::move(f.answer));
        } catch (const std::exception& e) {
            Log::Warning("cloud: completion of " + f.name + " threw: " + e.what());
        } catch (...) {
            Log::Warning("cloud: completion of " + f.name + " threw");
        }
    }
}

}  // namespace platform
