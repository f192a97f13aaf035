// The session service's run: counted on the device when its song starts, free revives from the
// second run on while the profile holds one.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/storage/PlayerPrefs.h"
#include "session/SessionRun.h"
#include "session/UserDataHelper.h"
#include "support/SessionFixture.h"
#include "support/TempDir.h"

using platform::PlayerPrefs;

TEST(SessionRun, ASongStartResetsPlayTimeAndCountsTheRunOnTheDevice) {
    TempDataDir data;
    SessionGameData record;
    SessionRun run(record);
    record.playTime = 7.0f;
    run.OnSongStart();
    EXPECT_EQ(record.playTime, 7.0f) << "no song: no run to count";
    EXPECT_FALSE(PlayerPrefs::HasKey("song_start_count"));

    testsupport::SetSong(record, "Song");
    PlayerPrefs::SetInt("song_start_count", 4);
    run.OnSongStart();
    run.AddPlayTime(0.25f);
    EXPECT_EQ(record.playTime, 0.25f);
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("song_start_count"), 5) << "saved";
}

TEST(SessionRun, FreeReviveFromTheSecondRunWhileTheProfileHoldsOne) {
    TempDataDir data;
    platform::Engine engine;
    SessionGameData record;
    SessionRun run(record);
    EXPECT_FALSE(run.CanUseFreeRevive()) << "no profile store";
    auto* helper = platform::Node::Create("Profile")->AddComponent<UserDataHelper>();
    EXPECT_FALSE(run.CanUseFreeRevive()) << "no profile yet";
    helper->user_data = std::make_shared<UserDataModel>();
    struct Case {
        int starts;  // -1: never stored
        int items;
        bool can;
    };
    const Case cases[] = {{-1, 3, false}, {0, 3, false}, {1, 3, false},
                          {2, 0, false},  {2, 1, true},  {9, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.starts << " starts, " << c.items << " items");
        if (c.starts < 0)
            PlayerPrefs::DeleteKey("song_start_count");
        else
            PlayerPrefs::SetInt("song_start_count", c.starts);
        helper->user_data->total_free_revive = c.items;
        EXPECT_EQ(run.CanUseFreeRevive(), c.can);
    }
}
