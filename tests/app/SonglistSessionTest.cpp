// A first session on the song list, scripted end to end: the built content on a local content server
// (songs and house ads), the tutorial, a diamond song bought, an ad song unlocked by a house ad
// watched to its end and played, and its stars on the list and in the stored profile.
// TILES_SCREENSHOT_DIR keeps the frames as PNG files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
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
#include "platform/storage/File.h"
#include "platform/storage/Storage.h"
#include "session/GameServices.h"
#include "session/UserDataHelper.h"
#include "support/JsonText.h"
#include "support/RunTiles.h"
#include "support/ServedGame.h"
#include "support/TempDir.h"

namespace {

struct SonglistSession : ServedGame {
    SonglistSession() : ServedGame(270, 480) { frameSleep = std::chrono::microseconds(200); }
    UserDataModel& Profile() { return *game.profile->user_data; }
};

TEST_F(SonglistSession, BuysUnlocksWithAWatchedAdPlaysAndTheListShowsTheStars) {
    const char* dir = std::getenv("TILES_SCREENSHOT_DIR");
    auto shot = [&](const char* name) {
        return dir ? "wait-seconds 0.5\nscreenshot " + std::string(dir) + "/" + name + "\n" : std::string();
    };
    ASSERT_EQ(Run(R"(
        wait GamePlay 20    # the tutorial song, at once
        demo 6
        miss
        give-up
        wait Result 5
        tap-text Songlist
        wait Songlist
        expect-text Ode to Joy
    )" + shot("session-1-list.png")),
              "");
    // The diamonds a watch-ads popup would give, so the 20-diamond song is in reach.
    game.services->RewardAdDiamonds(20 - Profile().diamond);
    ASSERT_EQ(Run("buy-song 144\n" + shot("session-2-bought.png") +
                  "tab piano\nbuy-song 31\nwait HouseAd 10\n" + shot("session-3-ad.png") + "ad-watch\n"),
              "");
    EXPECT_EQ(Profile().diamond, 0) << "the 20-diamond song took them all";
    EXPECT_TRUE(Profile().isSongBought(144));
    EXPECT_TRUE(Profile().isSongBought(31));
    ASSERT_EQ(Run(R"(
        wait GamePlay 20
        demo 22
        miss
        give-up
        wait Result 5
        tap-text Songlist
        wait Songlist
    )"),
              "");
    const UserDataSong* best = Profile().GetSongPlayed(31);
    ASSERT_NE(best, nullptr);
    EXPECT_GT(best->star, 0);
    EXPECT_EQ(
        Run("tab piano\nexpect-stars 31 " + std::to_string(best->star) + "\n" + shot("session-4-stars.png")),
        "");

    // The stored profile says the same.
    engine->SetApplicationPaused(true);
    engine->Frame();
    const TilesRun dump = RunTiles("profile dump " + platform::Storage::PathOf(UserDataHelper::PROFILE_KEY));
    ASSERT_EQ(dump.code, 0) << dump.err;
    const auto stored = testjson::Parse(dump.out);
    EXPECT_THAT(stored["song_buy"].elements(), testing::UnorderedElementsAre(144, 31));
    bool found = false;
    for (const auto& song : stored["song_data"].elements())
        if (song["id"] == 31) {
            found = true;
            EXPECT_EQ(song["star"], best->star);
        }
    EXPECT_TRUE(found) << dump.out;
}

}  // namespace
