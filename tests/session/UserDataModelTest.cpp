/*
 * Checks the player profile's own arithmetic and bookkeeping: level from experience, best result
 * per song, purchases, ranking, and the JSON layout. Most tests work on a plain UserDataModel with
 * no services, changing it through its update methods and reading it back through its getters. The
 * creation test also needs a data directory, an engine and a main-thread dispatcher, because part
 * of a new profile is filled in on a later frame.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "content/MainThread.h"
#include "platform/core/Engine.h"
#include "platform/serial/Json.h"
#include "platform/storage/Storage.h"
#include "session/UserDataModel.h"
#include "support/TempDir.h"

TEST(UserDataModel, LevelFollowsExperienceInSinglePrecision) {
    struct Case {
        int64_t exp;
        float level;
        int shown;
    };
    // Level n starts at 70 * n * (n - 1) experience: 0, 140, 420, 840. Between those the level is
    // fractional, and one point short of a threshold must still floor to the lower level, so 839
    // gives 3.99795866 and shows 3.
    const Case cases[] = {
        {0, 1.0f, 1},   {139, 1.99523056f, 1}, {140, 2.0f, 2},
        {420, 3.0f, 3}, {839, 3.99795866f, 3}, {840, 4.0f, 4},
    };
    for (const Case& c : cases) {
        UserDataModel m;
        m.exp = c.exp;
        EXPECT_EQ(m.TranslateEXPToLevel(), c.level) << c.exp;
        EXPECT_EQ(static_cast<int>(std::floor(m.TranslateEXPToLevel())), c.shown) << c.exp;
    }
    UserDataModel m;
    m.exp = 140;
    // The shown level is the floor, so a result a hair under 2 would display level 1 at the very
    // moment the player reaches 2.
    EXPECT_EQ(m.TranslateEXPToLevel(), 2.0f);  // exactly, not just close
    m.exp = 420;
    EXPECT_EQ(m.TranslateEXPToLevel(), 3.0f);
}

TEST(UserDataModel, BestResultKeepsTheHighestScoreAndEqualScoresOverwrite) {
    UserDataModel m;
    m.UpdateSongPlayed(5, 1000, 3, 80);
    // Score alone decides, and the record is replaced or kept as a whole: stars and the last value
    // are never merged from two plays.
    m.UpdateSongPlayed(5, 999, 6, 200);  // lower score: nothing changes, even with more stars
    EXPECT_EQ(*m.GetSongPlayed(5), (UserDataSong{5, 1000, 3, 80}));
    m.UpdateSongPlayed(5, 1000, 1, 10);  // equal score: overwritten, even with less
    EXPECT_EQ(*m.GetSongPlayed(5), (UserDataSong{5, 1000, 1, 10}));
    m.UpdateSongPlayed(5, 1200, 4, 90);
    EXPECT_EQ(*m.GetSongPlayed(5), (UserDataSong{5, 1200, 4, 90}));
    m.UpdateSongPlayed(8, 10, 0, 3);
    // Counts distinct songs, not plays: four updates for song 5 and one for song 8 make 2.
    EXPECT_EQ(m.GetTotalSongPlayed(), 2);
    EXPECT_TRUE(m.HasPlayed(8));
    EXPECT_FALSE(m.HasPlayed(9));
    EXPECT_EQ(m.GetSongPlayed(9), nullptr);
}

TEST(UserDataModel, AbsentOrGappySongHistoryIsHandled) {
    UserDataModel m;
    m.song_data.reset();
    EXPECT_EQ(m.GetTotalSongPlayed(), 0);
    EXPECT_FALSE(m.HasPlayed(1));
    EXPECT_EQ(m.GetTotalRanking(), 0);
    m.UpdateSongPlayed(1, 50, 2, 5);  // the list is made on first use
    EXPECT_EQ(m.GetTotalSongPlayed(), 1);
    // The empty entry goes in front of song 1's, so the search has to step over it to reach the
    // existing result.
    m.song_data.edit().insert(m.song_data.edit().begin(),
                              platform::Nullable<UserDataSong>{});  // a null entry from a file
    m.UpdateSongPlayed(1, 60, 5, 6);
    EXPECT_EQ(*m.GetSongPlayed(1), (UserDataSong{1, 60, 5, 6}));
    // Experience is 0 here, so the 20000 comes wholly from the song's five stars, worth two
    // crowns.
    EXPECT_EQ(m.GetTotalRanking(), 20000);
}

TEST(UserDataModel, BuyingIsIdempotent) {
    UserDataModel m;
    m.song_buy.reset();
    EXPECT_FALSE(m.isSongBought(3));
    m.BuySong(3);
    m.BuySong(3);
    EXPECT_EQ(m.song_buy.get(), std::vector<int32_t>{3});
    EXPECT_TRUE(m.isSongBought(3));
    EXPECT_FALSE(m.isSongBought(4));
}

TEST(UserDataModel, RankingAddsTenThousandPerCrown) {
    UserDataModel m;
    m.exp = 300;
    m.UpdateSongPlayed(1, 10, 6, 1);
    m.UpdateSongPlayed(2, 10, 5, 1);
    m.UpdateSongPlayed(3, 10, 2, 1);
    // The five-star song gives two crowns and the other two songs together give three: 300 + 50000
    // = 50300.
    EXPECT_EQ(m.GetTotalRanking(), 300 + 5 * 10000);
    // 2^40 doesn't fit in 32 bits, so a narrower step anywhere in the sum would change the result.
    m.exp = int64_t{1} << 40;  // 64-bit all the way
    EXPECT_EQ(m.GetTotalRanking(), (int64_t{1} << 40) + 50000);
}

TEST(UserDataModel, NewProfileDefaultsAndTheDeviceIdArrivesOnTheNextPass) {
    TempDataDir dir;
    platform::Engine engine;
    platform::Node::Create("MainThread")->AddComponent<gc::MainThread>();
    auto m = UserDataModel::Create();
    EXPECT_EQ(m->diamond, 10);
    EXPECT_EQ(m->total_free_revive, 1);
    EXPECT_EQ(m->TranslateEXPToLevel(), 1.0f);
    EXPECT_EQ(m->GetTotalSongPlayed(), 0);
    EXPECT_EQ(m->GetTotalRanking(), 0);
    EXPECT_FALSE(m->song_data.isNull());
    EXPECT_FALSE(m->song_buy.isNull());
    EXPECT_FALSE(m->profile.isNull());
    EXPECT_TRUE(m->song_unlock_with_ads.isNull());
    EXPECT_TRUE(m->favorite.isNull());
    // Create has only posted the device id so far. Whatever is written to this field before the
    // next frame is replaced by it.
    m->device_sync_name = "from the cloud copy";  // filled right after creation
    EXPECT_EQ(m->device_sync_name, "from the cloud copy");
    engine.Frame();
    EXPECT_EQ(m->device_sync_name, platform::Storage::DeviceUniqueIdentifier());

    auto dropped = UserDataModel::Create();
    dropped.reset();
    engine.Frame();  // the posted step finds nothing to write to
}

TEST(UserDataModel, JsonFormCarriesAllSeventeenKeysInOrder) {
    const UserDataModel m;
    const platform::Json j = platform::ToJson(m);
    std::vector<std::string> keys;
    for (const auto& [key, value] : j.items()) keys.push_back(key);
    // Comparing the whole list in sequence means that a key added, renamed or moved fails here.
    // The order isn't alphabetical, so the JSON type must keep insertion order.
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "facebook_id", "facebook_name", "profile", "device_sync_name", "email", "diamond",
                        "total_tile", "exp", "song_data", "song_buy", "song_unlock_with_ads", "favorite",
                        "index_update", "total_free_revive", "total_ranking", "total_star", "total_crown"}));
    // These lists start out null in a created profile, yet the JSON carries empty arrays for them,
    // not null.
    EXPECT_EQ(j["song_unlock_with_ads"], platform::Json::array());
    EXPECT_EQ(j["favorite"], platform::Json::array());
    EXPECT_EQ(j["facebook_id"], "");
    EXPECT_EQ(j["profile"].size(), 7u);
    EXPECT_EQ(j["profile"]["device_os"], "");
}
