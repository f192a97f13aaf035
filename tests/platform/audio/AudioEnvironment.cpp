// The desktop sound libraries for every audio test, with the piano cache in a fresh temp folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/audio/desktop/DesktopAudio.h"

namespace {

struct DesktopAudioEnvironment : testing::Environment {
    std::string dir;
    void SetUp() override {
        dir = testing::TempDir() + "tiles-audio-" + std::to_string(::getpid());
        std::filesystem::remove_all(dir);
        platform::InstallDesktopAudio(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new DesktopAudioEnvironment);

}  // namespace
