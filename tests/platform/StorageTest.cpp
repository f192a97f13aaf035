#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/storage/File.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/Storage.h"
#include "support/TempDir.h"

using namespace platform;

TEST(PlayerPrefs, RoundTripsThroughTheFileOnlyAfterSave) {
    TempDataDir dir;
    PlayerPrefs::SetInt("song_start_count", 3);
    PlayerPrefs::SetString("LASTSONGPLAYED", "{\"id\":5}");
    PlayerPrefs::SetFloat("volume", 0.25f);
    PlayerPrefs::Reload();
    EXPECT_FALSE(PlayerPrefs::HasKey("song_start_count"));  // never saved

    PlayerPrefs::SetInt("song_start_count", 3);
    PlayerPrefs::SetString("LASTSONGPLAYED", "{\"id\":5}");
    PlayerPrefs::SetFloat("volume", 0.25f);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("song_start_count"), 3);
    EXPECT_EQ(PlayerPrefs::GetString("LASTSONGPLAYED"), "{\"id\":5}");
    EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.25f);
    EXPECT_EQ(PlayerPrefs::GetInt("missing", 7), 7);
    EXPECT_EQ(PlayerPrefs::GetInt("LASTSONGPLAYED", -1), -1);  // wrong type gives the default
    PlayerPrefs::DeleteKey("volume");
    EXPECT_FALSE(PlayerPrefs::HasKey("volume"));
}

TEST(PlayerPrefs, DamagedFileStartsEmpty) {
    TempDataDir dir;
    ASSERT_TRUE(File::WriteAtomic(Storage::PathOf("prefs.json"), "{not json"));
    PlayerPrefs::Reload();
    EXPECT_FALSE(PlayerPrefs::HasKey("x"));
    PlayerPrefs::SetInt("x", 1);
    EXPECT_TRUE(PlayerPrefs::Save());
}

TEST(File, CrashBetweenWriteAndRenameLeavesTheOldFile) {
    TempDataDir dir;
    const std::string path = Storage::PathOf("USERDATA_PROFILE");
    ASSERT_TRUE(File::WriteAtomic(path, "old"));
    std::string temp;
    File::SetBeforeRenameHookForTesting([&](const std::string& t) {
        temp = t;
        return false;
    });
    EXPECT_FALSE(File::WriteAtomic(path, "new"));
    File::SetBeforeRenameHookForTesting(nullptr);
    EXPECT_EQ(*File::ReadAll(path), "old");
    EXPECT_TRUE(File::Exists(temp));  // what a crash would leave: a stray temp file, never a broken target
    ASSERT_TRUE(File::WriteAtomic(path, "new"));
    EXPECT_EQ(*File::ReadAll(path), "new");
}

// The browser build persists its data directory after each change, so every change must be told and
// a failed one must not be.
TEST(File, ChangesAreToldOnceEachAndFailuresNotAtAll) {
    TempDataDir dir;
    std::vector<std::string> told;
    File::SetAfterChangeHook([&](const std::string& p) { told.push_back(p); });
    const std::string a = Storage::PathOf("a"), b = Storage::PathOf("b");
    ASSERT_TRUE(File::WriteAtomic(a, "1"));
    ASSERT_TRUE(File::Rename(a, b));
    EXPECT_TRUE(File::Remove(b));
    EXPECT_FALSE(File::Remove(b));     // nothing there: no change
    EXPECT_FALSE(File::Rename(a, b));  // no source: no change
    File::SetBeforeRenameHookForTesting([](const std::string&) { return false; });
    EXPECT_FALSE(File::WriteAtomic(a, "2"));  // interrupted: the target is untouched
    File::SetBeforeRenameHookForTesting(nullptr);
    File::SetAfterChangeHook(nullptr);
    EXPECT_EQ(told, (std::vector<std::string>{a, b, b}));
}

TEST(File, MissingFileIsAnErrorWithTheReason) {
    auto r = File::ReadAll("/nonexistent/dir/file");
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("/nonexistent/dir/file"), std::string::npos);
}

TEST(Storage, DeviceIdIsMadeOnceAndKept) {
    TempDataDir dir;
    const std::string id = Storage::DeviceUniqueIdentifier();
    EXPECT_EQ(id.size(), 40u);
    EXPECT_EQ(Storage::DeviceUniqueIdentifier(), id);
}

TEST(Storage, LocaleNamesMapToTheGamesLanguageNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"vi_VN.UTF-8", "Vietnamese"},
        {"en_US.UTF-8", "English"},
        {"fr_FR", "French"},
        {"zh_CN.UTF-8", "ChineseSimplified"},
        {"zh_TW", "ChineseTraditional"},
        {"zh-HK", "ChineseTraditional"},
        {"C", "English"},
        {"POSIX", "English"},
        {"pt_BR@euro", "Portuguese"},
        {"xx_YY", "Unknown"},
    };
    for (auto [locale, name] : cases) EXPECT_EQ(Storage::LanguageOfLocale(locale), name) << locale;
}
