#pragma once
// The analytics back end of the engine's own service: ready at once; every event goes to the
// installed event log as a custom event, its values keeping their types.
#include "online/AnalyticBase.h"

class Analytic_Oruna : public AnalyticBase {
public:
    std::string id() const override { return "Analytic_Oruna"; }
    void InitializeAnalytics() override;
    void HandleLogEvent(const std::string& name, const AnalyticParams& parameters) override;
};
