/*
 * Builds the start-up services on one node, steps the engine in simulated time and checks how long
 * start-up waits for the remote configuration before it goes on to the menu. Each test first fixes
 * the network state, then calls Build and runs frames, so the manager meets that state from its
 * first frame. The results are read mostly from the timings in the captured debug log, which
 * Logged turns back into numbers. The cases are a fetch that ends late, one that never ends, and a
 * device that is offline.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/InitGameManager.h"
#include "content/MainThread.h"
#include "content/RemoteConfigService.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/net/HttpRequest.h"
#include "platform/screens/Scenes.h"
#include "session/GameServices.h"
#include "session/UserDataHelper.h"
#include "support/FakeRemoteConfig.h"
#include "support/TempDir.h"
#include "ui/MenuScreen.h"
#include "ui/SceneConstant.h"
#include "ui/ScreenTransition.h"
#include "ui/SessionScreenFlow.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::Node;

namespace {

// The first scene as the game builds it, offline for the catalogue, with a remote configuration
// whose fetch the test ends (or never does).
struct StartUp : testing::Test {
    TempDataDir dir;
    platform::Engine engine;  // fixed 60 fps steps
    FakeRemoteConfig remote;
    LogCapture log;
    GameServices* services = nullptr;
    InitGameManager* manager = nullptr;

    void SetUp() override {
        // Only the console output is turned off; the captured log still receives the lines that
        // Logged and TimedOut search.
        platform::Log::SetPrinting(false);
        platform::Scenes::Register(SceneConstant::Loading,
                                   [](Node* p) { return Node::Create("Loading", p); });
        platform::Scenes::Register(SceneConstant::Songlist,
                                   [](Node* p) { return Node::Create("Songlist", p); });
        // Unlike the two bare scenes above, the menu needs its MenuScreen component on the root
        // node.
        platform::Scenes::Register(SceneConstant::Menu, [](Node* p) {
            Node* root = Node::Create("Menu", p);
            root->AddComponent<MenuScreen>();
            return root;
        });
    }
    void TearDown() override {
        for (const char* n : {SceneConstant::Loading, SceneConstant::Songlist, SceneConstant::Menu})
            platform::Scenes::Unregister(n);
        // The forced offline flag and the probe are static settings that outlive the fixture, so
        // they are put back here or the next test would start with this one's network.
        platform::Http::SetForcedOffline(false);
        platform::Http::SetReachabilityProbe(nullptr);
        platform::Log::SetPrinting(true);
    }

    // Called by the test itself and not by SetUp, because the network state and the fetched values
    // have to be in place first. The manager is added last, after the services.
    void Build() {
        Node* node = Node::Create("Services");
        node->AddComponent<gc::MainThread>();
        node->AddComponent<RemoteConfigService>(&remote);
        node->AddComponent<UserDataHelper>();
        services = node->AddComponent<GameServices>();
        node->AddComponent<ScreenTransition>();
        node->AddComponent<SessionScreenFlow>();
        manager = node->AddComponent<InitGameManager>();
    }
    // The seconds a "-----> Finished ..." line reports; -1 when the line is not there.
    float Logged(const std::string& prefix) {
        // The first line that starts with the prefix counts. rfind with position 0 can match only
        // at the start of the line, and strtof reads the number after the prefix and stops at
        // whatever follows it.
        for (const std::string& t : log.Texts(LogLevel::Debug))
            if (t.rfind(prefix, 0) == 0) return std::strtof(t.c_str() + prefix.size(), nullptr);
        return -1;
    }
    bool TimedOut() { return log.Contains("-----> Fetch Firebase Remote config time out!"); }
    bool Initialized() { return services->catalogue.songs.size() > 0 || services->isInitialized; }
};

constexpr const char* kFetched = "-----> Finished fetch Firebase: ";
constexpr const char* kMenu = "-----> Finished load Menu: ";

TEST_F(StartUp, OnlineWaitsForALateFetch) {
    platform::Http::SetReachabilityProbe([] { return true; });
    remote.values = {{"bonusDiamondPercent", "0.1"}};
    Build();
    EXPECT_EQ(engine.targetFrameRate, 60);
    EXPECT_EQ(manager->loadingSceneName, "Loading");
    // Well inside the five second limit, so the wait for the fetch is still open while the loading
    // scene and the menu are already up.
    engine.RunSeconds(1.2f);
    EXPECT_TRUE(manager->loadingShown());
    EXPECT_TRUE(manager->menuShown());
    EXPECT_EQ(Logged(kFetched), -1);
    ASSERT_TRUE(remote.fetchPending());
    remote.CompleteFetch();
    // Three frames are 0.05 s at 60 fps, which is why the time checked below has a tolerance of
    // 0.05.
    engine.RunFrames(3);
    EXPECT_NEAR(Logged(kFetched), 1.2f, 0.05f);
    EXPECT_FALSE(TimedOut());
    EXPECT_NEAR(Logged(kMenu), 0.0f, 0.02f);  // the menu was up long before
}

TEST_F(StartUp, OnlineWithNoFetchGivesUpAfterFiveSeconds) {
    platform::Http::SetReachabilityProbe([] { return true; });
    Build();
    // 4.9 s and then 0.2 s more stop on either side of the five second limit: nothing is reported
    // at 4.9, and both lines are there at 5.1.
    engine.RunSeconds(4.9f);
    EXPECT_FALSE(TimedOut());
    EXPECT_EQ(Logged(kFetched), -1);
    engine.RunSeconds(0.2f);
    EXPECT_TRUE(TimedOut());
    EXPECT_NEAR(Logged(kFetched), 5.0f, 0.05f);
    EXPECT_GE(Logged(kMenu), 0.0f);
}

TEST_F(StartUp, OfflineDoesNotWaitAndOpensTheFirstScreen) {
    platform::Http::SetForcedOffline(true);
    Build();
    // Three frames are far too short for a time-out, so a finished line by now shows that the
    // fetch was not waited for.
    engine.RunFrames(3);
    EXPECT_FALSE(TimedOut());
    EXPECT_NEAR(Logged(kFetched), 0.0f, 0.02f);
    EXPECT_GE(Logged(kMenu), 0.0f);
    engine.RunSeconds(1.0f);
    EXPECT_TRUE(services->isInitialized);
    EXPECT_FALSE(manager->loadingShown());
    EXPECT_FALSE(manager->currentScreen().empty());
}

}  // namespace
