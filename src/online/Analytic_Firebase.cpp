/*
 * Connects the event gate of AnalyticBase to an external analytics service. InitializeAnalytics
 * asks for a dependency check, whose answer switches collection on, sets the user id and opens the
 * gate. Events are then read into pairs by the base class, rewritten by ValidateFirebaseName and
 * sent; Update polls the service and a pause flushes it. Without a service nothing is sent.
 */
#include "online/Analytic_Firebase.h"

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/storage/Storage.h"

using platform::AnalyticsBackend;
using platform::DependencyStatus;

// Looked up on each call, so a service installed later is picked up when none was given.
AnalyticsBackend* Analytic_Firebase::backend() { return backend_ ? backend_ : AnalyticsBackend::Current(); }

void Analytic_Firebase::InitializeAnalytics() {
    AnalyticBase::InitializeAnalytics();
    deviceUniqueID = platform::Storage::DeviceUniqueIdentifier();
    AnalyticsBackend* service = backend();
    // Captures copies instead of this, so the answer can run on the service's thread without
    // touching the component.
    auto answer = [service, userId = deviceUniqueID, name = id()](DependencyStatus status) {
        if (status != DependencyStatus::Available) {
            platform::Log::Error(
                platform::Format("Could not resolve all Firebase dependencies: {0}", ToString(status)));
            return;
        }
        service->SetAnalyticsCollectionEnabled(true);
        service->SetUserId(userId);
        SetInitialize(name);
        isInited = true;
        OnInited.Raise();
    };
    if (!service) {
        // Reuses the failure path: service is null here, but the answer uses it only when the
        // status is Available.
        answer(DependencyStatus::UnavailableMissing);
        return;
    }
    service->FixDependencies(std::move(answer));
}

void Analytic_Firebase::HandleLogEvent(const std::string& name, const AnalyticParams& parameters) {
    AnalyticBase::HandleLogEvent(name, parameters);
    AnalyticsBackend* service = backend();
    if (!service) return;
    AnalyticsBackend::Params params;
    if (!parameters.empty()) {
        for (const auto& [key, value] : parametersDict)
            params.emplace_back(ValidateFirebaseName(key),
                                ValidateFirebaseName(platform::AnalyticsValueText(value)));
    }
    service->LogEvent(ValidateFirebaseName(name), params);
}

void Analytic_Firebase::SetUserProperty(const std::string& segmentName, const std::string& value) {
    if (AnalyticsBackend* service = backend()) service->SetUserProperty(segmentName, value);
}

void Analytic_Firebase::Update() {
    if (AnalyticsBackend* service = backend()) service->Poll();
}

void Analytic_Firebase::OnApplicationPause(bool paused) {
    AnalyticsBackend* service = backend();
    if (paused && service) service->Flush();
}

std::string Analytic_Firebase::ValidateFirebaseName(const std::string& text) {
    const char* space = " \t\n\r\f\v";
    const size_t first = text.find_first_not_of(space);
    if (first == std::string::npos) return {};
    // For " song-1 " the first kept index is 1 and the last 6, so six characters are taken and the
    // loop makes them "song_1".
    std::string out = text.substr(first, text.find_last_not_of(space) - first + 1);
    for (char& c : out)
        if (c == ' ' || c == '-') c = '_';
    return out;
}
