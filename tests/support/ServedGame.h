#pragma once
// The booted game against a local content server on a free port (the built content), with its
// analytics in the data folder's event log. The window is drawn only for a screenshot, so a long
// session stays quick under the sanitizers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/GameScenes.h"
#include "app/GameScript.h"
#include "platform/audio/desktop/DesktopAudio.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/AttachWindow.h"
#include "platform/input/InputSystem.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/desktop/ContentServer.h"
#include "platform/net/desktop/CurlTransport.h"
#include "platform/render/HeadlessWindow.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Screen.h"
#include "platform/render/desktop/DesktopGraphics.h"
#include "platform/services/AnalyticsEventLog.h"
#include "platform/storage/Storage.h"
#include "support/BuiltAsset.h"
#include "support/TempDir.h"

struct ServedGame : testing::Test {
    TempDataDir data;
    platform::ContentServer server{BuiltAsset("content")};
    std::unique_ptr<platform::Engine> engine;
    platform::HeadlessWindow window;
    std::unique_ptr<platform::AnalyticsEventLog> events;
    GameScene game;
    // Real time given to the network's threads after each frame.
    std::chrono::microseconds frameSleep{1000};

    ServedGame(int width, int height) : window(width, height) {}

    void SetUp() override {
        platform::Log::SetPrinting(false);
        ASSERT_TRUE(server.Start().ok());
        setenv("TILES_CONTENT_SERVER", server.Url().c_str(), 1);
        setenv("TILES_ASSETS_DIR", BuiltAsset("").c_str(), 1);
        platform::Http::SetReachabilityProbe([] { return true; });
        platform::InstallDesktopGraphics();
        platform::InstallDesktopAudio(platform::Storage::DataDir());
        events = std::make_unique<platform::AnalyticsEventLog>(platform::Storage::PathOf("analytics.jsonl"));
        platform::AnalyticsEventLog::SetCurrent(events.get());
        engine = std::make_unique<platform::Engine>();
        engine->GetSystem<platform::InputSystem>().SetWindow(&window);
        platform::Screen::width = window.width();
        platform::Screen::height = window.height();
        platform::CurlTransport::Install(*engine);
        game = BuildGameScene();
    }
    void TearDown() override {
        engine.reset();
        UnregisterGameScenes();
        platform::AnalyticsEventLog::SetCurrent(nullptr);
        platform::Http::SetReachabilityProbe(nullptr);
        unsetenv("TILES_CONTENT_SERVER");
        unsetenv("TILES_ASSETS_DIR");
        platform::Log::SetPrinting(true);
    }

    void Frame() {
        engine->Frame();
        std::this_thread::sleep_for(frameSleep);
    }
    bool RunUntil(const std::function<bool()>& done, int frames = 60 * 60) {
        for (int i = 0; i < frames && !done(); ++i) Frame();
        return done();
    }
    // A game script to its end (at most five minutes of frames); its failure line, empty when done.
    std::string Run(const std::string& text) {
        auto steps = ParseGameScript(text);
        EXPECT_TRUE(steps) << steps.error();
        if (!steps) return "no script";
        GameScript script(std::move(*steps),
                          {[this] { platform::AttachWindow(*engine, &window); },
                           [this](const std::string& file) {
                               platform::Status saved = platform::SaveFramePng(window.device(), file);
                               Detach();
                               return saved;
                           },
                           nullptr},
                          false);
        for (int i = 0; i < 60 * 300; ++i) {
            Frame();
            if (!script.AfterFrame()) break;
        }
        return script.failure();
    }
    // The next frame drawn into TILES_SCREENSHOT_DIR/name, when that is set.
    void Keep(const std::string& name) {
        const char* dir = std::getenv("TILES_SCREENSHOT_DIR");
        if (!dir) return;
        platform::AttachWindow(*engine, &window);
        engine->Frame();
        Detach();
        ASSERT_TRUE(platform::SaveFramePng(window.device(), std::string(dir) + "/" + name));
    }

private:
    // Back to input without drawing.
    void Detach() {
        platform::AttachWindow(*engine, nullptr);
        engine->GetSystem<platform::InputSystem>().SetWindow(&window);
    }
};
