/*
 * Opens the shared gate during initialisation, and lets the base class fill parametersDict before
 * passing it to the event log, if one is installed.
 */
#include "online/Analytic_Oruna.h"

#include "platform/services/AnalyticsEventLog.h"

void Analytic_Oruna::InitializeAnalytics() {
    AnalyticBase::InitializeAnalytics();
    SetInitialize();
}

void Analytic_Oruna::HandleLogEvent(const std::string& name, const AnalyticParams& parameters) {
    AnalyticBase::HandleLogEvent(name, parameters);
    if (auto* log = platform::AnalyticsEventLog::Current()) log->CustomEvent(name, parametersDict);
}
