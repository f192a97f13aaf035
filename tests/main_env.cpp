#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/crypto/desktop/OpenSslCrypto.h"
#include "support/TempDir.h"

// Keeps test output readable (log lines go to captures, only errors are printed) and keeps every
// test process out of the user's real data directory.
namespace {
struct TestEnvironment : testing::Environment {
    std::unique_ptr<TempDataDir> dataDir;
    void SetUp() override {
        platform::Log::SetPrintLevel(platform::LogLevel::Error);
        platform::InstallDesktopCrypto();
        // Texts in the table's first language whatever the machine's locale; tests that need
        // another language set it themselves.
        setenv("TILES_LANGUAGE", "English", 1);
        dataDir = std::make_unique<TempDataDir>();
    }
    void TearDown() override { dataDir.reset(); }
};
const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new TestEnvironment);
}  // namespace

// libpq keeps a result of a connection that broke under it (the score server's reconnect test
// stops its database on purpose); that is the library's, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libpq.so\n"; }
