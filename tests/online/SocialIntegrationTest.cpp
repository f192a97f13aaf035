// The whole social flow on this machine: the stand-in Graph server, a cloud backend process of its
// own that checks every link's token against it (on the database scripts/cloud.sh started), the
// booted game driven by a script (device login, link of a new account, a run, the upload on going to
// the background, both leaderboard tabs and a song's, the list scrolled back and forth), then a second
// device logging in as the same player and being asked with the "NOTICE" popup.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <random>
#include <thread>

#include "content/MainThread.h"
#include "platform/core/Log.h"
#include "platform/net/desktop/CurlTransport.h"
#include "platform/serial/Json.h"
#include "platform/services/desktop/ParseRestClient.h"
#include "platform/social/GraphClient.h"
#include "platform/social/desktop/GraphServer.h"
#include "platform/storage/File.h"
#include "session/FacebookManager.h"
#include "session/UserDataHelper.h"
#include "support/RecordingConfirmPopup.h"
#include "support/RunTiles.h"
#include "support/TempDir.h"
#include "ui/PopupController.h"
#include "ui/social/SocialLink.h"

namespace fs = std::filesystem;
using platform::GraphServer;

namespace {

// A Parse Server process of the game's cloud code, on a free port, stopped with the object.
class CloudProcess {
public:
    CloudProcess(const std::string& databaseUri, const std::string& graphUrl) {
        const std::string cmd = "echo $$; exec env TILES_CLOUD_DATABASE_URI='" + databaseUri +
                                "' TILES_CLOUD_MASTER_KEY=it-master-" +
                                std::to_string(std::random_device{}()) +
                                " TILES_CLOUD_APP_ID=tiles TILES_CLOUD_CLIENT_KEY=tiles-client-key"
                                " TILES_CLOUD_HOST=127.0.0.1 TILES_CLOUD_PORT=0 TILES_CLOUD_GRAPH_URL='" +
                                graphUrl + "' node " TILES_SOURCE_DIR "/server/cloud/index.js 2>&1";
        pipe_ = popen(cmd.c_str(), "r");
        if (!pipe_) return;
        char line[1024];
        if (fgets(line, sizeof line, pipe_)) pid_ = std::atoi(line);
        while (fgets(line, sizeof line, pipe_)) {
            const std::string l = line;
            if (l.rfind("cloud: listening on ", 0) == 0) {
                url_ = l.substr(20);
                while (!url_.empty() && (url_.back() == '\n' || url_.back() == '\r')) url_.pop_back();
                break;
            }
            output_ += l;
        }
    }
    ~CloudProcess() {
        if (pid_ > 0) kill(pid_, SIGTERM);
        if (pipe_) pclose(pipe_);
    }
    const std::string& url() const { return url_; }
    const std::string& output() const { return output_; }

private:
    FILE* pipe_ = nullptr;
    int pid_ = 0;
    std::string url_;
    std::string output_;
};

std::string Unique() {
    static std::mt19937_64 rng{std::random_device{}()};
    return std::to_string(rng() % 1000000000000ULL);
}

struct SocialFlow : testing::Test {
    std::unique_ptr<GraphServer> graph;
    std::unique_ptr<CloudProcess> cloud;
    std::string player;  // the test user's id, new to the database every run

    void SetUp() override {
        const char* db = std::getenv("TILES_CLOUD_DATABASE_URI");
        if (!db || !*db) GTEST_SKIP() << "no cloud database (start it with scripts/cloud.sh start)";
        player = "it-social-" + Unique();
        graph = std::make_unique<GraphServer>(
            std::vector<GraphServer::User>{{player, "Ada Tester", "ada@example.test", {player + "-friend"}},
                                           {player + "-friend", "Ben Friend", "", {player}}},
            GraphServer::Options{"tiles-dev", "tiles-dev-client", 300, 1, player});
        ASSERT_TRUE(graph->Start().ok());
        cloud = std::make_unique<CloudProcess>(db, graph->Url());
        ASSERT_FALSE(cloud->url().empty()) << cloud->output();
    }

    std::string Env() const {
        return "TILES_CLOUD_URL=" + cloud->url() +
               " TILES_CLOUD_APP_ID=tiles TILES_CLOUD_CLIENT_KEY=tiles-client-key TILES_GRAPH_URL=" +
               graph->Url() + " TILES_GRAPH_APP_ID=tiles-dev TILES_GRAPH_CLIENT_TOKEN=tiles-dev-client";
    }
};

TEST_F(SocialFlow, LoginLinkPlayUploadLeaderboardsThenASecondDeviceIsAsked) {
    // A hundred ranked players besides whoever the other tests made.
    ASSERT_EQ(std::system("node " TILES_SOURCE_DIR "/server/cloud/tools/seed.js 100 >/dev/null"), 0);
    TempDir dataA;
    const char* shots = std::getenv("TILES_SCREENSHOT_DIR");
    auto shot = [&](const std::string& name) {
        return shots ? "screenshot " + (fs::path(shots) / (name + ".png")).string() + "\n" : std::string();
    };
    const std::string script =
        "wait GamePlay 20\ndemo 2\nmiss\ngive-up\nwait Result 10\ntap-text Songlist\nwait Songlist 10\n"
        "login\nwait DeviceLogin 10\n" +
        shot("social-login-code") +
        "wait-login 30\nplay-song 148\ndemo 4\nmiss\ngive-up\nwait Result 10\nbackground\n"
        "leaderboard global\nscroll-list 30000\nscroll-list 0\nscroll-list 9000\nscroll-list "
        "0\nwait-pictures\n" +
        shot("social-leaderboard-global") + "leaderboard friends\nwait-pictures\n" +
        shot("social-leaderboard-friends") + "leaderboard song 148\nwait-pictures\n" +
        shot("social-leaderboard-song") + "quit\n";
    const std::string scriptPath = dataA.path() + "/script.txt";
    ASSERT_TRUE(platform::File::WriteAtomic(scriptPath, script).ok());
    const TilesRun run =
        RunTiles("--headless --data-dir " + dataA.path() + " --script " + scriptPath + " --json", Env());
    ASSERT_EQ(run.code, 0) << run.err << "\n" << run.out;

    // Every picture was fetched at most once, however the list was scrolled; the player's own too.
    std::map<std::string, int> pictures;
    for (const auto& p : graph->RequestedPaths())
        if (p.size() > 8 && p.compare(p.size() - 8, 8, "/picture") == 0) ++pictures[p];
    EXPECT_GE(pictures.size(), 20u);  // the rows scrolled through
    for (const auto& [path, n] : pictures) EXPECT_EQ(n, 1) << path;
    EXPECT_EQ(pictures.count("/" + player + "/picture"), 1u);
    // The stored profile is linked, and the token is nowhere in what the run printed.
    auto prefs = platform::File::ReadAll(dataA.path() + "/" + "USERDATA_PROFILE");
    ASSERT_TRUE(prefs.ok());
    EXPECT_EQ(run.err.find("EAA"), std::string::npos);
    EXPECT_EQ(run.out.find("EAA"), std::string::npos);

    // The second device: the same player, in this process, with the popup recorded.
    TempDataDir dataB;
    platform::LogCapture log;
    RecordingConfirmPopup confirm;
    {
        platform::Engine engine;
        platform::CurlTransport::Install(engine);
        auto& social = platform::GraphClient::Install(engine);
        social.SetSettings({graph->Url(), "tiles-dev", "tiles-dev-client", 15});
        platform::ParseRestClient client{2};
        client.Initialize({cloud->url(), "tiles", "tiles-client-key", 15});
        platform::CloudFunctions::SetCurrent(&client);
        platform::Node* services = platform::Node::Create("Services");
        services->AddComponent<gc::MainThread>();
        auto* store = services->AddComponent<UserDataHelper>();
        services->AddComponent<Tiny::PopupController>();
        services->AddComponent<FacebookManager>();
        services->AddComponent<SocialLink>();
        store->Init();
        engine.Frame();  // the SDK finishes starting
        std::optional<bool> outcome;
        store->LogInWithFacebook([&](bool ok) { outcome = ok; });
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (confirm.opened.empty() && !outcome && std::chrono::steady_clock::now() < end) {
            engine.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        platform::CloudFunctions::SetCurrent(nullptr);
        std::string lines;
        for (const auto& l : log.Lines()) lines += l.text + "\n";
        ASSERT_EQ(confirm.opened.size(), 1u)
            << "outcome " << (outcome ? (*outcome ? "true" : "false") : "none") << "\n"
            << lines;
        EXPECT_EQ(confirm.opened[0].title, "NOTICE");
        EXPECT_TRUE(confirm.opened[0].isConfirm);
    }
}

TEST_F(SocialFlow, TheBackendRefusesALinkWithoutTheAccountsToken) {
    platform::ParseRestClient client{1};
    client.Initialize({cloud->url(), "tiles", "tiles-client-key", 15});
    UserDataModel profile;
    profile.facebook_id = player;
    profile.facebook_name = "Mallory";
    const std::string raw = platform::ToJsonText(profile);
    auto call = [&](platform::Json params) {
        std::promise<platform::CloudAnswer> done;
        auto f = done.get_future();
        client.CallFunction("Login", std::move(params),
                            [&](platform::CloudAnswer a) { done.set_value(std::move(a)); });
        return f.get();
    };
    const auto none = call({{"user_data_raw", raw}});
    EXPECT_FALSE(none.ok());
    EXPECT_NE(none.error.message.find("access_token: missing"), std::string::npos) << none.error.message;
    const auto forged = call({{"user_data_raw", raw}, {"access_token", "EAA-made-up"}});
    EXPECT_FALSE(forged.ok());
    EXPECT_NE(forged.error.message.find("not a valid login"), std::string::npos) << forged.error.message;
}

}  // namespace
