/*
 * Filters events and turns their flat parameter list into pairs. LogEvent drops an event while
 * isInited is false or its name is empty, then calls the virtual HandleLogEvent. The base version
 * of that refills parametersDict, so an override must call it before reading the event's pairs
 * there.
 */
#include "online/AnalyticBase.h"

#include "platform/core/Log.h"

using platform::AnalyticsValue;
using platform::Log;

void AnalyticBase::InitializeAnalytics() {
    if (isInited) Log::Debug("<" + id() + "> IS ALREADY INITED");
}

void AnalyticBase::SetInitialize() { SetInitialize(id()); }

void AnalyticBase::SetInitialize(const std::string& id) {
    Log::Debug("<" + id + "> INITED = TRUE");
    isInited = true;
}

void AnalyticBase::LogEvent(const std::string& name, const AnalyticParams& parameters) {
    if (!isInited) {
        Log::Debug("<" + id() + "> INITED = FALSE");
        return;
    }
    if (name.empty()) {
        Log::Debug("<" + id() + "> NAME IS NULL OR EMPTY " + name);
        return;
    }
    HandleLogEvent(name, parameters);
}

void AnalyticBase::HandleLogEvent(const std::string& name, const AnalyticParams& parameters) {
    // Cleared ahead of the early return, so an event without parameters doesn't leave the previous
    // one's pairs behind.
    parametersDict.clear();
    if (parameters.empty()) {
        Log::Debug(id() + " LogEvent: " + name);
        return;
    }
    std::string summary;
    // A trailing key without a value is never read: with three items only i = 0 passes, since 2 +
    // 1 < 3 fails.
    for (size_t i = 0; i + 1 < parameters.size(); i += 2) {
        const auto* key = std::get_if<std::string>(&parameters[i]);
        if (!key) {
            Log::Error("Log Event:" + id() + " parsing error.\nThe key at " + std::to_string(i) +
                       " is not a text.");
            break;
        }
        const AnalyticsValue& value = parameters[i + 1];
        // A skipped pair isn't stored, so its key may come again with a real value without
        // counting as repeated.
        if (key->empty() || platform::IsMissing(value)) continue;
        bool repeated = false;
        for (const auto& entry : parametersDict) repeated = repeated || entry.first == *key;
        if (repeated) {
            Log::Error("Log Event:" + id() +
                       " parsing error.\nAn item with the same key has already been added. Key: " + *key);
            break;
        }
        parametersDict.emplace_back(*key, value);
        summary += *key + ": " + platform::AnalyticsValueText(value) + ", ";
    }
    Log::Debug(id() + " LogEvent: " + name + " ----> " + summary);
}
