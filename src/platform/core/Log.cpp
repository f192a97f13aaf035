/*
 * Hands each log line to the registered captures and, when printing is on and the level is high
 * enough, to stderr. One mutex guards the capture list, the print settings and the lines stored in
 * the captures. It is not recursive, so code holding it must not log or call a LogCapture method
 * that locks.
 */
#include "platform/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace platform {
namespace {

// Function-local statics are built on first use, so logging also works from the constructors of
// other globals.
std::mutex& LogMutex() {
    static std::mutex m;
    return m;
}
std::vector<LogCapture*>& Captures() {
    static std::vector<LogCapture*> c;
    return c;
}
LogLevel g_printLevel = LogLevel::Debug;
bool g_printing = true;

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "";
        case LogLevel::Warning:
            return "warning: ";
        case LogLevel::Error:
            return "error: ";
    }
    return "";
}

}  // namespace

void Log::Debug(std::string_view text) { Write(LogLevel::Debug, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
    std::lock_guard lock(LogMutex());
    // Fed before the print test, so captures also record lines that are not printed. Add takes no
    // lock because this function already holds it.
    for (LogCapture* c : Captures()) c->Add(level, text);
    if (g_printing && level >= g_printLevel)
        std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
}

void Log::SetPrintLevel(LogLevel level) {
    std::lock_guard lock(LogMutex());
    g_printLevel = level;
}

void Log::SetPrinting(bool on) {
    std::lock_guard lock(LogMutex());
    g_printing = on;
}

LogCapture::LogCapture() {
    std::lock_guard lock(LogMutex());
    Captures().push_back(this);
}

LogCapture::~LogCapture() {
    std::lock_guard lock(LogMutex());
    auto& c = Captures();
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

void LogCapture::Add(LogLevel level, std::string_view text) { lines_.push_back({level, std::string(text)}); }

// Returns a copy made under the lock, so the caller can walk it while other threads log.
std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(LogMutex());
    return lines_;
}

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
    std::lock_guard lock(LogMutex());
    std::vector<std::string> out;
    for (const auto& l : lines_)
        if (l.level == level) out.push_back(l.text);
    return out;
}

// Leaves the locking to Count; taking the mutex here as well would deadlock.
bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

size_t LogCapture::Count(std::string_view fragment) const {
    std::lock_guard lock(LogMutex());
    return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) {
        return l.text.find(fragment) != std::string::npos;
    }));
}

void LogCapture::Clear() {
    std::lock_guard lock(LogMutex());
    lines_.clear();
}

}  // namespace platform
