/*
 * Starts the back ends from the live instance and fans each event out to them in list order.
 */
#include "online/AnalyticHelper.h"

void AnalyticHelper::Awake() {
    SingletonMono::Awake();
    if (!IsTheInstance()) return;
    for (AnalyticBase* backEnd : analytics) backEnd->InitializeAnalytics();
}

void AnalyticHelper::Log(const std::string& name, const AnalyticParams& param) {
    if (!instance) return;
    for (AnalyticBase* backEnd : instance->analytics) backEnd->LogEvent(name, param);
}
