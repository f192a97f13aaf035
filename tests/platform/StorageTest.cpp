/*
 * Checks saved preferences, whole-file writes, the clean-up of leftover temp files, and the device
 * id and language name, using temporary directories. WriteAtomic writes a temp file and renames it
 * over the target, and a hook between the two steps lets a test imitate a crash. Preferences live
 * in memory until Save, and Reload replaces them with what the file holds. The hooks are static,
 * so a test that sets one clears it again before it ends.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/storage/File.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/Storage.h"
#include "support/DeadProcess.h"
#include "support/TempDir.h"

using namespace platform;

TEST(PlayerPrefs, RoundTripsThroughTheFileOnlyAfterSave) {
    TempDataDir dir;
    PlayerPrefs::SetInt("song_start_count", 3);
    PlayerPrefs::SetString("LASTSONGPLAYED", "{\"id\":5}");
    PlayerPrefs::SetFloat("volume", 0.25f);
    PlayerPrefs::Reload();
    EXPECT_FALSE(PlayerPrefs::HasKey("song_start_count"));  // never saved

    // Set again because the Reload above threw the unsaved values away.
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
    // Deleting takes effect in memory at once, without a Save.
    EXPECT_FALSE(PlayerPrefs::HasKey("volume"));
}

TEST(PlayerPrefs, DamagedFileStartsEmpty) {
    TempDataDir dir;
    // Puts broken JSON where the preferences are read from. It must count as no preferences at
    // all, and must not block the later Save.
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
    // Returning false stops the write after the temp file is complete and before the rename, the
    // moment a crash would hurt most.
    File::SetBeforeRenameHookForTesting([&](const std::string& t) {
        temp = t;
        return false;
    });
    EXPECT_FALSE(File::WriteAtomic(path, "new"));
    // The hook refers to the local temp, so it has to be gone before this test returns.
    File::SetBeforeRenameHookForTesting(nullptr);
    EXPECT_EQ(*File::ReadAll(path), "old");
    EXPECT_TRUE(File::Exists(temp));  // what a crash would leave: a stray temp file, never a broken target
    // The stray temp file does not get in the way of a later write to the same target.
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
    // The write reports a, the rename reports its destination b, and the removal reports b. The
    // three failed calls add nothing.
    EXPECT_EQ(told, (std::vector<std::string>{a, b, b}));
}

TEST(File, TempFilesOfAtomicWritesAreKnownByName) {
    // The form is NAME.tmp-PID-N. With two such endings the last one counts, so
    // "a.tmp-1-2.tmp-99-3" belongs to 99. An empty NAME, a PID of 0, a missing or non-numeric
    // part, and a PID too large for the type all give no owner.
    const std::pair<const char*, std::optional<long>> cases[] = {
        {"USERDATA_PROFILE.tmp-4242-0", 4242},
        {"songdata_global.txt.tmp-17-305", 17},
        {"a.tmp-1-2.tmp-99-3", 99},
        {"USERDATA_PROFILE", std::nullopt},
        {".tmp-5-1", std::nullopt},
        {"x.tmp-5", std::nullopt},
        {"x.tmp-5-", std::nullopt},
        {"x.tmp--1", std::nullopt},
        {"x.tmp-0-1", std::nullopt},
        {"x.tmp-5-1a", std::nullopt},
        {"x.tmp-99999999999999999999-1", std::nullopt},
    };
    for (const auto& [name, owner] : cases) EXPECT_EQ(File::TempFileOwner(name), owner) << name;
}

// A killed save leaves NAME.tmp-PID-N; once PID is gone nothing will ever rename it.
TEST(File, StaleTempFilesOfDeadProcessesAreRemoved) {
    TempDir dir;
    const std::string dead = std::to_string(DeadProcessId());
    // The parent process stands for another process that is still running.
    const std::string live = std::to_string(::getppid());
    const std::string self = std::to_string(::getpid());
    // Only the two names with the dead PID may go. "notes.tmp-x-1" looks similar but has no valid
    // PID, so it must stay.
    const std::vector<std::string> names = {
        "USERDATA_PROFILE",
        "USERDATA_PROFILE.tmp-" + dead + "-0",
        "songs.txt.tmp-" + dead + "-7",
        "prefs.json.tmp-" + live + "-1",
        "prefs.json.tmp-" + self + "-2",
        "notes.tmp-x-1",
    };
    for (const auto& n : names) ASSERT_TRUE(File::WriteAtomic(dir / n, "bytes"));
    const auto left = [&] {
        std::vector<std::string> found;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            found.push_back(e.path().filename());
        // directory_iterator gives no fixed order, so the names are sorted before they are
        // compared.
        std::sort(found.begin(), found.end());
        return found;
    };

    EXPECT_EQ(File::RemoveStaleTempFiles(dir.path(), "songs.txt"), 1);  // that file's only
    EXPECT_TRUE(File::Exists(dir / ("USERDATA_PROFILE.tmp-" + dead + "-0")));
    // Without a file name the whole directory is swept. One stale file is left by now, because the
    // call above took the other.
    EXPECT_EQ(File::RemoveStaleTempFiles(dir.path()), 1);
    std::vector<std::string> kept = {"USERDATA_PROFILE", "notes.tmp-x-1", "prefs.json.tmp-" + live + "-1",
                                     "prefs.json.tmp-" + self + "-2"};
    // PIDs sort as text here ("1000" before "999"), so the order of the live and own entries is
    // known only at run time.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(left(), kept);
    // A directory that does not exist counts as nothing to remove, not as an error.
    EXPECT_EQ(File::RemoveStaleTempFiles(dir / "missing"), 0);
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
    // The encoding after "." and the modifier after "@" do not matter, and "-" works like "_". The
    // region decides between the two Chinese names. "C" and "POSIX" count as English, and a
    // language not known gives "Unknown".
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
