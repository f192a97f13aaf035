/*
 * Turns each custom event into one JSON line and appends it to a file that is opened and closed
 * per event. The size is read from disk once and then counted in memory, to decide when the file
 * is moved aside. This state has no lock, so calls on one log must not overlap.
 */
#include "platform/services/AnalyticsEventLog.h"

#include <chrono>
#include <cstdio>
#include <map>

#include "platform/core/Log.h"
#include "platform/serial/Json.h"
#include "platform/storage/File.h"
#include "platform/storage/Storage.h"

namespace platform {
namespace {

AnalyticsEventLog* g_eventLog = nullptr;

struct EventLine {
    double time = 0;  // seconds since 1970, to the millisecond
    std::string name;
    std::map<std::string, std::string> params;
    TILES_FIELDS(EventLine, time, name, params)
};

double NowSeconds() {
    using namespace std::chrono;
    return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count()) /
           1000.0;
}

// A file that cannot be opened counts as empty, which covers the first run.
long FileSize(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 0;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    return size < 0 ? 0 : size;
}

}  // namespace

AnalyticsEventLog* AnalyticsEventLog::Current() { return g_eventLog; }
void AnalyticsEventLog::SetCurrent(AnalyticsEventLog* log) { g_eventLog = log; }

AnalyticsEventLog::AnalyticsEventLog(std::string path, size_t limitBytes)
    : path_(path.empty() ? Storage::PathOf("analytics.jsonl") : std::move(path)), limitBytes_(limitBytes) {}

void AnalyticsEventLog::CustomEvent(const std::string& name, const Params& params) {
    EventLine line;
    line.time = NowSeconds();
    line.name = name;
    // A repeated key keeps its last value.
    for (const auto& [key, value] : params) line.params[key] = AnalyticsValueText(value);
    const std::string text = ToJsonText(line) + "\n";

    if (!sized_) {
        size_ = static_cast<size_t>(FileSize(path_));
        sized_ = true;
    }
    // An empty file is not rotated, even for a line longer than the limit. With limit 100, size 90
    // and a 20-byte line, 110 is too much and the file moves first.
    if (size_ > 0 && size_ + text.size() > limitBytes_) {
        const std::string old = path_ + ".1";
        File::Remove(old);
        // If the rename fails, the line still goes to the full file and the next event tries
        // again.
        if (File::Rename(path_, old).ok()) size_ = 0;
    }
    std::FILE* f = std::fopen(path_.c_str(), "ab");
    const bool written = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (f) std::fclose(f);
    if (!written) {
        // Only the first of a run of failures is logged; a good write clears the flag.
        if (!failed_) Log::Warning("analytics: cannot write " + path_);
        failed_ = true;
        return;
    }
    failed_ = false;
    size_ += text.size();
}

}  // namespace platform
