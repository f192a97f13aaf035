#pragma once
// Base of every analytics back end: the gate every event passes (ready, named), the reading of the
// key/value parameter pairs into `parametersDict`, and the console lines. `isInited` is one flag
// for all back ends: once any of them is ready, every back end passes the gate.
#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/services/AnalyticsValue.h"

// Parameters travel as one flat list read in pairs: key (a text), value, key, value, ...
using AnalyticParams = std::vector<platform::AnalyticsValue>;

class AnalyticBase : public platform::Component {
public:
    static inline std::atomic<bool> isInited{false};

    // The last event's parameters, in the order they were given.
    std::vector<std::pair<std::string, platform::AnalyticsValue>> parametersDict;

    // The back end's name in log lines.
    virtual std::string id() const = 0;
    virtual void InitializeAnalytics();
    virtual void LogEvent(const std::string& name, const AnalyticParams& parameters);
    virtual void HandleLogEvent(const std::string& name, const AnalyticParams& parameters);
    void SetInitialize();

protected:
    static void SetInitialize(const std::string& id);
};
