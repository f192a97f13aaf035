// The SDL back end without a sound card: the dummy driver pulls like a card, the disk driver writes
// what it pulled to a file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/audio/AudioTestSupport.h"
#include "platform/audio/desktop/SdlAudioDevice.h"
#include "support/ScopedEnv.h"

using namespace audiotest;

namespace {

// Waits for the audio thread to have mixed `frames`; the wall clock only bounds the wait.
bool WaitForFrames(const platform::SdlAudioDevice& d, int64_t frames) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (d.framesMixed() < frames) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace

TEST(SdlAudioDevice, DummyDriverPullsTheMixer) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    platform::Engine engine;
    auto& audio = engine.GetSystem<platform::AudioSystem>();
    auto device = std::make_unique<platform::SdlAudioDevice>();
    auto* sdl = device.get();
    ASSERT_TRUE(audio.SetDevice(std::move(device)));
    EXPECT_EQ(sdl->driver(), "dummy");
    EXPECT_EQ(audio.capture(), nullptr);
    auto* s = platform::Node::Create("s")->AddComponent<platform::AudioSource>();
    s->SetClip(Constant(0.5f, 0.05));
    s->Play();
    audio.Flush();
    ASSERT_TRUE(WaitForFrames(*sdl, 48000 / 10));
    // The mixer's report arrives on the game side: the clip has played out.
    engine.RunFrames(1);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_GE(audio.framesMixed(), 48000 / 10);
}

TEST(SdlAudioDevice, DiskDriverWritesTheMix) {
    const std::string file = testing::TempDir() + "tiles-sdl-disk-" + std::to_string(::getpid()) + ".raw";
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv out("SDL_DISKAUDIOFILE", file);
    ScopedEnv delay("SDL_DISKAUDIODELAY", "0");
    {
        platform::Engine engine;
        auto& audio = engine.GetSystem<platform::AudioSystem>();
        auto device = std::make_unique<platform::SdlAudioDevice>();
        auto* sdl = device.get();
        auto* s = platform::Node::Create("s")->AddComponent<platform::AudioSource>();
        s->SetClip(Constant(0.25f, 0.5));
        s->Play();
        ASSERT_TRUE(audio.SetDevice(std::move(device)));  // flushes the Play first
        EXPECT_EQ(sdl->driver(), "disk");
        // The driver writes a buffer to the file after mixing it: wait a few buffers past the
        // frames checked, so the last of them is on disk when the device closes.
        ASSERT_TRUE(WaitForFrames(*sdl, 48000 + 8192));
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<float> samples;
    const auto bytes = std::filesystem::file_size(file);
    samples.resize(bytes / sizeof(float));
    in.read(reinterpret_cast<char*>(samples.data()),
            static_cast<std::streamsize>(samples.size() * sizeof(float)));
    ASSERT_GE(samples.size(), 2u * 48000);
    const auto left = Channel(samples);
    // SDL's device thread writes silence while the device is still paused after opening; on a busy
    // machine a buffer or more of it comes first. The clip follows whole.
    const size_t start = static_cast<size_t>(
        std::find_if(left.begin(), left.end(), [](float v) { return v != 0.0f; }) - left.begin());
    ASSERT_LT(start + 24000, left.size());
    EXPECT_FLOAT_EQ(left[start], 0.25f);
    EXPECT_FLOAT_EQ(left[start + 23999], 0.25f);
    EXPECT_EQ(left[start + 24000], 0.0f);
    std::filesystem::remove(file);
}
