#pragma once
// The analytics back end of the app-analytics service: ready once the service's dependency check
// answers "available" (on the service's thread: collection on, the user id set, `OnInited`
// raised there). Names, keys and values are sent as validated texts.
#include <memory>
#include <string>

#include "online/AnalyticBase.h"
#include "platform/core/Event.h"
#include "platform/services/AnalyticsBackend.h"

class Analytic_Firebase : public AnalyticBase {
public:
    // Raised at most once per start, on the dependency check's thread: listeners touch no scene object.
    static inline platform::Event<> OnInited;

    std::string deviceUniqueID;

    // The back end defaults to AnalyticsBackend::Current() when none is given.
    explicit Analytic_Firebase(platform::AnalyticsBackend* backend = nullptr) : backend_(backend) {}

    std::string id() const override { return "Analytic_Firebase"; }
    void InitializeAnalytics() override;
    void HandleLogEvent(const std::string& name, const AnalyticParams& parameters) override;
    void SetUserProperty(const std::string& segmentName, const std::string& value);

    void Update() override;
    void OnApplicationPause(bool paused) override;

    // Trims white space, then turns every space and '-' into '_'.
    static std::string ValidateFirebaseName(const std::string& text);

private:
    platform::AnalyticsBackend* backend();
    platform::AnalyticsBackend* backend_;
};
