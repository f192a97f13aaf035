#pragma once
// The engine's own analytics service: custom events appended as JSON lines ({"time":...,
// "name":...,"params":{...}}) to a file of the data directory, so an operator can read what
// happened. The file is rotated to "<name>.1" once it passes a size limit; one old file is kept.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/services/AnalyticsValue.h"

namespace platform {

class AnalyticsEventLog {
public:
    using Params = std::vector<std::pair<std::string, AnalyticsValue>>;
    static constexpr size_t kDefaultLimitBytes = 1 << 20;

    // `path` empty: "analytics.jsonl" in the data directory.
    explicit AnalyticsEventLog(std::string path = {}, size_t limitBytes = kDefaultLimitBytes);

    // Appends one line; a write that fails is logged once and the event dropped.
    void CustomEvent(const std::string& name, const Params& params);

    const std::string& path() const { return path_; }

    // The service the game uses; the host installs one at start-up. Null means none.
    static AnalyticsEventLog* Current();
    static void SetCurrent(AnalyticsEventLog* log);

private:
    std::string path_;
    size_t limitBytes_;
    size_t size_ = 0;
    bool sized_ = false;
    bool failed_ = false;
};

}  // namespace platform
