// Start of the booted game to the first frame of the song list, offline with a warm data directory
// (profile, tutorial done, stored catalogue): the services, the start-up waits and the first screens,
// headless and without drawing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "app/GameScenes.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/net/HttpRequest.h"
#include "platform/render/Screen.h"
#include "platform/screens/ScreenManager.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/Storage.h"
#include "session/UserDataHelper.h"
#include "ui/SceneConstant.h"

namespace {

int BootToSongList() {
    platform::Engine engine;
    GameScene game = BuildGameScene();
    int frames = 0;
    while (frames < 600) {
        engine.Frame();
        ++frames;
        auto* m = platform::ScreenManager::Instance();
        if (m && m->currentScreen() == SceneConstant::Songlist) break;
    }
    if (game.profile) game.profile->SaveLocal();
    platform::PlayerPrefs::Save();
    return frames;
}

void BM_BootToSongList(benchmark::State& state) {
    const std::string dir = (std::filesystem::temp_directory_path() /
                             ("tiles-boot-bench-" + std::to_string(std::random_device{}())))
                                .string();
    std::filesystem::create_directories(dir);
    platform::Storage::SetDataDir(dir);
    // The built content, one folder up from the benchmark program.
    const auto assets =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "assets";
    setenv("TILES_ASSETS_DIR", assets.c_str(), 1);
    platform::PlayerPrefs::Reload();
    platform::Log::SetPrintLevel(platform::LogLevel::Error);
    platform::Log::SetPrinting(false);
    platform::Http::SetForcedOffline(true);
    platform::Screen::width = 540;
    platform::Screen::height = 960;
    BootToSongList();  // the first start: tutorial, profile and stored copies written
    UnregisterGameScenes();
    int frames = 0;
    for (auto _ : state) {
        frames = BootToSongList();
        UnregisterGameScenes();
    }
    state.counters["frames"] = frames;
    platform::Http::SetForcedOffline(false);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BootToSongList)->Unit(benchmark::kMillisecond);

}  // namespace
