// The session service's run: counted on the device when its song starts, free revives from the
// second run on while the profile holds one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/SongDataModel.h"
#include "online/AnalyticHelper.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/storage/PlayerPrefs.h"
#include "session/SessionRun.h"
#include "session/UserDataHelper.h"
#include "support/TempDir.h"

using platform::PlayerPrefs;

namespace {

// Overrides LogEvent itself, so each event is kept as its name and typed parameters, in the order
// sent, and a test can compare whole parameter lists.
struct EventCatcher : AnalyticBase {
    std::string id() const override { return "Catcher"; }
    std::vector<std::pair<std::string, AnalyticParams>> seen;
    void LogEvent(const std::string& name, const AnalyticParams& params) override {
        seen.emplace_back(name, params);
    }
};

}  // namespace

TEST(SessionRun, ASongStartResetsPlayTimeAndCountsTheRunOnTheDevice) {
    TempDataDir data;
    SessionGameData record;
    SessionRun run(record);
    // The run was built on this record, and the test keeps changing the record afterwards: run
    // reads and writes the caller's object, which must outlive it. The 7 is a leftover that a real
    // start has to clear.
    record.playTime = 7.0f;
    run.OnSongStart();
    EXPECT_EQ(record.playTime, 7.0f) << "no song: no run to count";
    EXPECT_FALSE(PlayerPrefs::HasKey("song_start_count"));

    platform::Engine engine;
    auto* events = platform::Node::Create("Analytics")->AddComponent<EventCatcher>();
    platform::Node::Create("AnalyticHelper")->AddComponent<AnalyticHelper>()->analytics = {events};
    auto song = std::make_shared<SongDataModel>(31, "Song", "Author", "free", 0, "hot", "", "");
    record.song = song;
    record.placement = "home";
    // Starting from 4 instead of an absent key shows that a start adds to the stored count, giving
    // 5, and doesn't just write 1.
    PlayerPrefs::SetInt("song_start_count", 4);
    run.OnSongStart();
    ASSERT_EQ(events->seen.size(), 1u);
    EXPECT_EQ(events->seen[0].first, "song_start");
    EXPECT_EQ(events->seen[0].second, (AnalyticParams{"id", int64_t{31}, "name", "Song", "type", "free",
                                                      "song_type", "hot", "placement", "home"}));
    // Play time was 7 before the start, so exactly 0.25 here proves the reset to zero; without it
    // the sum would be 7.25.
    run.AddPlayTime(0.25f);
    EXPECT_EQ(record.playTime, 0.25f);
    // Reloading first makes the next read come from what was stored, so a count held only in
    // memory would fail.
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
    // Both conditions must hold: three items don't help at one start, and two starts don't help
    // with no items. The first pass is two starts with one item.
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
