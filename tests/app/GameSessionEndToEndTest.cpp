// A first session end to end: an empty data directory, the built content on a local content server,
// the tutorial played by script for 30 s, back to the list, a second song downloaded slowly with the
// bar moving, and the analytics event log in the order things happened. TILES_SCREENSHOT_DIR keeps
// the frame taken mid-download.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/GameScenes.h"
#include "app/GameScript.h"
#include "gameplay/loading/LoadSongFileCtrl.h"
#include "platform/audio/desktop/DesktopAudio.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/AttachWindow.h"
#include "platform/input/InputSystem.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/desktop/ContentServer.h"
#include "platform/net/desktop/CurlTransport.h"
#include "platform/render/HeadlessWindow.h"
#include "platform/render/Image.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Screen.h"
#include "platform/render/desktop/DesktopGraphics.h"
#include "platform/services/AnalyticsEventLog.h"
#include "platform/storage/File.h"
#include "platform/storage/Storage.h"
#include "session/GameServices.h"
#include "support/TempDir.h"

namespace {

std::string Built(const std::string& sub) {
    return (std::filesystem::path(TILES_BINARY).parent_path() / "assets" / sub).string();
}

std::string IdText(const nlohmann::json& id) { return id.is_string() ? id.get<std::string>() : id.dump(); }

struct FirstSession : testing::Test {
    TempDataDir data;
    platform::ContentServer server{Built("content")};
    std::unique_ptr<platform::Engine> engine;
    platform::HeadlessWindow window{270, 480};
    std::unique_ptr<platform::AnalyticsEventLog> events;

    void SetUp() override {
        platform::Log::SetPrinting(false);
        ASSERT_TRUE(server.Start().ok());
        // The built catalogue names the default server; this one listens on a free port.
        const std::string catalogue =
            *platform::File::ReadAll(Built("content/data/Configs/songdata_global.txt"));
        server.Handle("GET", "/data/Configs/songdata_global.txt", [this, catalogue](const auto&) {
            std::string text = catalogue;
            const std::string from = "http://127.0.0.1:8080", to = server.Url();
            for (size_t p = 0; (p = text.find(from, p)) != std::string::npos; p += to.size())
                text.replace(p, from.size(), to);
            return platform::ContentServer::Response{200, text};
        });
        setenv("TILES_CONTENT_SERVER", server.Url().c_str(), 1);
        setenv("TILES_ASSETS_DIR", Built("").c_str(), 1);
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
        GameScene game = BuildGameScene();
        // Nothing built in: every song file comes from the server, as for songs added later.
        game.services->catalogue.embedData.clear();
        game.services->catalogue.embedInfoMapper.clear();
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
    // One frame, with a millisecond of real time for the network.
    void Frame() {
        engine->Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::string Run(const std::string& text) {
        auto steps = ParseGameScript(text);
        EXPECT_TRUE(steps) << steps.error();
        GameScript script(std::move(*steps), {}, false);
        for (int i = 0; i < 60 * 300; ++i) {
            Frame();
            if (!script.AfterFrame()) break;
        }
        return script.failure();
    }
    std::vector<std::string> SongEvents() {
        std::vector<std::string> names;
        auto text = platform::File::ReadAll(events->path());
        if (!text) return names;
        size_t start = 0;
        for (size_t end; (end = text->find('\n', start)) != std::string::npos; start = end + 1) {
            auto j = nlohmann::json::parse(text->substr(start, end - start));
            const std::string name = j.at("name");
            if (name.rfind("song_", 0) == 0) names.push_back(name + " " + IdText(j["params"]["id"]));
        }
        return names;
    }
};

TEST_F(FirstSession, TutorialListAndASlowSecondSong) {
    EXPECT_EQ(Run(R"(
        wait GamePlay 20
        demo 30
        give-up
        wait Result 10
        tap-text Songlist
        wait Songlist
    )"),
              "");

    // The second song's files come in slow pieces: the bar shows it.
    server.AddFault({.path = "/data/Songs/", .chunkBytes = 4096, .chunkDelayMs = 15});
    server.ClearRequestLog();
    EXPECT_EQ(Run("play-song 148\nwait LoadSongFile 5\n"), "");
    std::vector<float> fills;
    for (int i = 0; i < 60 * 60 && CurrentSongLoader(); ++i) {
        Frame();
        if (LoadSongFileCtrl* loader = CurrentSongLoader()) {
            const float f = loader->fill->fillAmount();
            if (fills.empty() || f != fills.back()) fills.push_back(f);
            if (f > 0.3f && f < 0.7f && fills.size() > 2 && std::getenv("TILES_SCREENSHOT_DIR")) {
                platform::AttachWindow(*engine, &window);
                engine->Frame();
                platform::AttachWindow(*engine, nullptr);
                engine->GetSystem<platform::InputSystem>().SetWindow(&window);
                ASSERT_TRUE(platform::SaveFramePng(
                    window.device(), std::string(std::getenv("TILES_SCREENSHOT_DIR")) + "/mid-download.png"));
                unsetenv("TILES_SCREENSHOT_DIR");
            }
        }
    }
    EXPECT_EQ(CurrentSongLoader(), nullptr) << "still loading";
    EXPECT_GT(fills.size(), 5u);  // moving, not jumping
    EXPECT_TRUE(std::is_sorted(fills.begin(), fills.end()));
    EXPECT_THAT(server.RequestedPaths(),
                testing::UnorderedElementsAre("/data/Songs/148OdetoJoyBeethoven.mid",
                                              "/data/Songs/148OdetoJoyBeethoven.mp3"));
    EXPECT_EQ(Run("demo 2\n"), "");
    EXPECT_THAT(SongEvents(), testing::ElementsAre("song_play 49", "song_start 49", "song_end 49",
                                                   "song_play 148", "song_start 148"));
}

}  // namespace
