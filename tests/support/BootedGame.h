#pragma once
// The booted game on a 540 x 960 headless window, offline with the built-in songs, past the
// tutorial so it opens at the song list. Keep(NAME) saves the next frame to TILES_SCREENSHOT_DIR.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/GameScenes.h"
#include "content/Localization.h"
#include "platform/audio/desktop/DesktopAudio.h"
#include "platform/core/Log.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/desktop/CurlTransport.h"
#include "platform/render/ImageCodec.h"
#include "platform/screens/ScreenManager.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/Storage.h"
#include "session/GameConstant.h"
#include "support/OfflineGame.h"
#include "support/RenderHarness.h"
#include "support/TempDir.h"

struct BootedGame : testing::Test {
    TempDataDir dir;
    std::unique_ptr<RenderHarness> h;
    GameScene game;

    void SetUp() override {
        EnterOfflineGame();
        platform::PlayerPrefs::SetInt(GameConstant::FIRST_TIME_TUTORIAL, 1);  // straight to the list
        h = std::make_unique<RenderHarness>(540, 960);
        platform::CurlTransport::Install(h->engine);
        game = BuildGameScene();
    }
    void TearDown() override {
        h.reset();
        UnregisterGameScenes();
        platform::PlayerPrefs::DeleteAll();
        platform::PlayerPrefs::Reload();
        Localization::Clear();
        Localization::currentLanguage.clear();
        Localization::inited = false;
        LeaveOfflineGame();
    }
    std::string Screen() const { return platform::ScreenManager::Instance()->currentScreen(); }
    void Keep(const std::string& name) {
        if (const char* d = std::getenv("TILES_SCREENSHOT_DIR")) {
            h->Frame();
            ASSERT_TRUE(platform::SaveFramePng(h->window.device(), std::string(d) + "/" + name));
        }
    }
};
