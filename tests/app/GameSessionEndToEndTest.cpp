// A first session end to end: an empty data directory, the built content on a local content server,
// the tutorial played by script for 30 s, back to the list, a second song downloaded slowly with the
// bar moving, and the analytics event log in the order things happened. Then the daily challenge
// against a running score server. TILES_SCREENSHOT_DIR keeps the frame taken mid-download and the
// challenge screen with its table.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "ScoreServer.h"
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
#include "platform/serial/Json.h"
#include "platform/services/AnalyticsEventLog.h"
#include "platform/storage/File.h"
#include "platform/storage/Storage.h"
#include "session/GameServices.h"
#include "support/ChildProcess.h"
#include "support/JsonText.h"
#include "support/ServedGame.h"
#include "support/TempDir.h"

namespace {

std::string IdText(const platform::Json& id) { return id.is_string() ? id.get<std::string>() : id.dump(); }

struct FirstSession : ServedGame {
    FirstSession() : ServedGame(270, 480) {}
    void SetUp() override {
        ServedGame::SetUp();
        // Nothing built in: every song file comes from the server, as for songs added later.
        game.services->catalogue.embedData.clear();
        game.services->catalogue.embedInfoMapper.clear();
    }
    std::vector<std::string> SongEvents() {
        std::vector<std::string> names;
        auto text = platform::File::ReadAll(events->path());
        if (!text) return names;
        size_t start = 0;
        for (size_t end; (end = text->find('\n', start)) != std::string::npos; start = end + 1) {
            auto j = testjson::Parse(text->substr(start, end - start));
            const std::string name = j.at("name").get<std::string>();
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
    bool kept = false;
    for (int i = 0; i < 60 * 60 && CurrentSongLoader(); ++i) {
        Frame();
        if (LoadSongFileCtrl* loader = CurrentSongLoader()) {
            const float f = loader->fill->fillAmount();
            if (fills.empty() || f != fills.back()) fills.push_back(f);
            if (f > 0.3f && f < 0.7f && fills.size() > 2 && !kept) {
                Keep("mid-download.png");
                kept = true;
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
                                                   "song_click null", "song_play 148", "song_start 148"));
}

// The daily challenge against the real score server (SQLite, a free port on 127.0.0.1): the first
// challenge run with both fields left empty posts the defaults, a second one with a typed name and a
// better score replaces the entry, and the table shows it with the player's own place.
struct ChallengeSession : FirstSession {
    TempDir scores;
    std::unique_ptr<ChildProcess> scoreServer;
    std::string scoreUrl;

    void SetUp() override {
        scoreServer = std::make_unique<ChildProcess>(
            TILES_SCORE_SERVER_BIN,
            std::vector<std::string>{"--db", scores / "scores.sqlite", "--port", "0", "--bind", "127.0.0.1",
                                     "--challenge-song", "148", "--day", score::TodayUtc()});
        const std::string line = scoreServer->ReadLine();  // "listening on PORT"
        ASSERT_EQ(line.rfind("listening on ", 0), 0u) << line;
        scoreUrl = "http://127.0.0.1:" + std::to_string(std::stoi(line.substr(13))) + "/";
        setenv("TILES_SCORE_SERVER_URL", scoreUrl.c_str(), 1);
        FirstSession::SetUp();
    }
    void TearDown() override {
        FirstSession::TearDown();
        unsetenv("TILES_SCORE_SERVER_URL");
        EXPECT_EQ(scoreServer->Stop(SIGTERM), 0);
    }
    // The server's table as "name|motto|score" rows; the device's own row only.
    std::vector<std::string> MyEntries() {
        httplib::Client client(scoreUrl.substr(0, scoreUrl.size() - 1));
        auto r = client.Get("/challengelist");
        std::vector<std::string> rows;
        if (!r || r->status != 200) return rows;
        const platform::Json table = testjson::Parse(r->body);
        EXPECT_EQ(table["song"], 148);
        for (const platform::Json& e : table["data"].elements())
            if (e["id"].get<std::string>() == platform::Storage::DeviceUniqueIdentifier())
                rows.push_back(e["name"].get<std::string>() + "|" + e["sub"].get<std::string>() + "|" +
                               std::to_string(e["score"].get<int>()));
        return rows;
    }
};

TEST_F(ChallengeSession, EmptyFieldsPostTheDefaultsAndATypedNameShowsInTheTable) {
    ASSERT_EQ(Run("wait GamePlay 20\ndemo 30\ngive-up\nwait Result 10\ntap-text Songlist\nwait Songlist\n"),
              "");
    const std::string toPopup =
        "challenge\nwait btnChallenge 10\ntap-text Play the challenge\nwait PopUpChallenge\n";
    const std::string playAndBack =
        "tap-text Play\nwait GamePlay 20\ndemo {}\nmiss\nwait Result 10\n"
        "wait HouseAd 5\nad-close\n"  // the interstitial over the result, from the second run on
        "tap-text Songlist\nwait Songlist\n";
    auto play = [&](int seconds) {
        std::string s = playAndBack;
        s.replace(s.find("{}"), 2, std::to_string(seconds));
        return s;
    };

    ASSERT_EQ(Run(toPopup + play(3)), "");
    auto mine = MyEntries();
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0].substr(0, mine[0].rfind('|')), "Anonymous|Let's play...");
    const int firstScore = std::stoi(mine[0].substr(mine[0].rfind('|') + 1));

    ASSERT_EQ(Run(toPopup + "type i_name Ann\ntype i_dec Tiles all day\n" + play(12)), "");
    mine = MyEntries();
    ASSERT_EQ(mine.size(), 1u);
    const int secondScore = std::stoi(mine[0].substr(mine[0].rfind('|') + 1));
    EXPECT_GT(secondScore, firstScore);
    EXPECT_EQ(mine[0], "Ann|Tiles all day|" + std::to_string(secondScore));

    // The table on the screen: the row, and the player's own place above the list.
    ASSERT_EQ(Run("challenge\nwait btnChallenge 10\nwait-seconds 0.5\nexpect-text Tiles all day\n"
                  "expect-text Ann: " +
                  std::to_string(secondScore) + "\n"),
              "");
    Keep("challenge-table.png");
}

}  // namespace
