#include <gtest/gtest.h>

#include "platform/core/Log.h"

// Keeps test output readable: log lines go to captures, only errors are printed.
namespace {
struct QuietLog : testing::Environment {
    void SetUp() override { platform::Log::SetPrintLevel(platform::LogLevel::Error); }
};
const auto* const kQuietLog = testing::AddGlobalTestEnvironment(new QuietLog);
}  // namespace
