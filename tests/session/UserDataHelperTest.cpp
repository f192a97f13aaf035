#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>

#include "content/MainThread.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/storage/File.h"
#include "platform/storage/FileHelper.h"
#include "platform/storage/Storage.h"
#include "session/UserDataHelper.h"
#include "support/DeadProcess.h"
#include "support/TempDir.h"

using platform::Engine;
using platform::File;
using platform::LogCapture;
using platform::LogLevel;
using platform::Node;
using platform::ToNrbf;

namespace {

class FakeCloud : public ProfileCloud {
public:
    bool loggedIn = false;
    int uploads = 0;
    bool IsFacebookLoggedIn() const override { return loggedIn; }
    void UpdateData(UserDataHelper&) override { ++uploads; }
};

// The services as start-up makes them, before Init.
struct Store {
    TempDataDir dir;
    Engine engine;
    UserDataHelper* helper;
    Store() {
        platform::Log::SetPrinting(false);  // the store's error lines are expected here
        Node* services = Node::Create("Services");
        services->AddComponent<gc::MainThread>();
        helper = services->AddComponent<UserDataHelper>();
    }
    ~Store() { platform::Log::SetPrinting(true); }
    std::string Path() const { return platform::FileHelper::PathOf(UserDataHelper::PROFILE_KEY); }
    UserDataModel Stored() const {
        auto p = platform::FileHelper::ReadObject<UserDataModel>(Path());
        EXPECT_TRUE(p) << p.error();
        return p ? *p : UserDataModel{};
    }
    // The profile and whatever sits beside it (kept-aside copies, temp files).
    std::vector<std::string> ProfileFiles() const {
        std::vector<std::string> names = DataFiles();
        std::erase_if(names,
                      [](const std::string& n) { return n.rfind(UserDataHelper::PROFILE_KEY, 0) != 0; });
        return names;
    }
    std::vector<std::string> DataFiles() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

void StoreProfile(int32_t diamond) {
    UserDataModel m;
    m.diamond = diamond;
    ASSERT_TRUE(platform::FileHelper::SaveObjectToLocal(m, UserDataHelper::PROFILE_KEY));
}

}  // namespace

TEST(UserDataHelper, FirstStartCreatesAndSavesANewProfile) {
    Store s;
    LogCapture log;
    ASSERT_FALSE(File::Exists(s.Path()));
    s.helper->Init();
    EXPECT_TRUE(s.helper->IsInit);
    EXPECT_EQ(log.Texts(LogLevel::Error),
              std::vector<std::string>{"USERDATA_PROFILE can not be found: " + s.Path()});
    const UserDataModel stored = s.Stored();
    EXPECT_EQ(stored.diamond, 10);
    EXPECT_EQ(stored.total_free_revive, 1);
    EXPECT_EQ(s.helper->user_data->diamond, 10);
    EXPECT_EQ(s.helper->user_data->total_free_revive, 1);
    EXPECT_EQ(s.helper->FacebookId(), "");
    s.engine.Frame();  // the device id is written on the dispatcher's pass, and saved with the next save
    EXPECT_EQ(s.helper->user_data->device_sync_name, platform::Storage::DeviceUniqueIdentifier());
}

TEST(UserDataHelper, SecondInitKeepsTheLiveProfileWithItsUnsavedChanges) {
    Store s;
    StoreProfile(77);
    s.helper->Init();
    EXPECT_EQ(s.helper->user_data->diamond, 77);
    s.helper->user_data->diamond = 78;
    const auto live = s.helper->user_data;
    s.helper->Init();
    EXPECT_EQ(s.helper->user_data, live);
    EXPECT_EQ(s.helper->user_data->diamond, 78);
    EXPECT_EQ(s.Stored().diamond, 77);
}

TEST(UserDataHelper, AutosavesEverySixtySecondsOfScaledTime) {
    Store s;
    s.helper->Init();
    s.helper->user_data->diamond = 42;
    s.engine.RunSeconds(59.5f);
    EXPECT_EQ(s.Stored().diamond, 10);
    s.engine.RunSeconds(0.6f);
    EXPECT_EQ(s.Stored().diamond, 42);
    EXPECT_GT(s.helper->autoSaveTimer, 59.0f);  // restarted

    // At double speed a minute of game time passes in thirty seconds.
    s.helper->user_data->diamond = 43;
    platform::Time::timeScale = 2;
    s.engine.RunSeconds(29.0f);
    EXPECT_EQ(s.Stored().diamond, 42);
    s.engine.RunSeconds(1.2f);
    EXPECT_EQ(s.Stored().diamond, 43);
    platform::Time::timeScale = 1;
}

TEST(UserDataHelper, PauseSavesAtOnceAndRestartsTheTimer) {
    Store s;
    s.helper->Init();
    s.engine.RunSeconds(30);
    s.helper->user_data->diamond = 50;
    s.engine.SetApplicationPaused(true);
    EXPECT_EQ(s.Stored().diamond, 50);
    EXPECT_FLOAT_EQ(s.helper->autoSaveTimer, 60);
    s.engine.SetApplicationPaused(false);
    s.helper->user_data->diamond = 51;
    s.engine.RunSeconds(45);  // 75 s since start, 45 since the pause: no autosave yet
    EXPECT_EQ(s.Stored().diamond, 50);
    s.engine.RunSeconds(15.2f);
    EXPECT_EQ(s.Stored().diamond, 51);
}

TEST(UserDataHelper, PauseUploadsOnlyWhenLinkedAndLoggedIn) {
    Store s;
    FakeCloud cloud;
    s.helper->Init();
    EXPECT_FALSE(s.helper->IsLogin());
    s.engine.SetApplicationPaused(true);  // no cloud half installed yet
    s.engine.SetApplicationPaused(false);

    UserDataHelper::cloud = &cloud;
    struct Case {
        const char* facebookId;
        bool loggedIn;
        bool uploads;
    };
    const Case cases[] = {{"", false, false}, {"", true, false}, {"fb1", false, false}, {"fb1", true, true}};
    for (const Case& c : cases) {
        s.helper->user_data->facebook_id = c.facebookId;
        cloud.loggedIn = c.loggedIn;
        cloud.uploads = 0;
        EXPECT_EQ(s.helper->IsLogin(), c.uploads) << c.facebookId << " " << c.loggedIn;
        s.engine.SetApplicationPaused(true);
        s.engine.SetApplicationPaused(false);
        EXPECT_EQ(cloud.uploads, c.uploads ? 1 : 0) << c.facebookId << " " << c.loggedIn;
    }
    EXPECT_EQ(s.helper->FacebookId(), "fb1");
    UserDataHelper::cloud = nullptr;
}

TEST(UserDataHelper, NothingIsSavedBeforeInit) {
    Store s;
    StoreProfile(300);
    s.engine.RunSeconds(61);              // the autosave comes round while start-up waits
    s.engine.SetApplicationPaused(true);  // and the player leaves the app
    s.engine.SetApplicationPaused(false);
    EXPECT_FALSE(s.helper->SaveLocal());
    EXPECT_EQ(s.Stored().diamond, 300);
    EXPECT_EQ(s.helper->FacebookId(), "");
    EXPECT_FALSE(s.helper->IsLogin());
    s.helper->Init();
    EXPECT_EQ(s.helper->user_data->diamond, 300);
}

TEST(UserDataHelper, UnreadableFileIsKeptAsideAndANewProfileStarts) {
    const std::pair<const char*, std::string> cases[] = {
        {"garbage", "not a profile at all"},
        {"cut short", ToNrbf(UserDataModel{}).substr(0, 200)},
        {"another type", ToNrbf(UserDataSong{1, 2, 3, 4})},
    };
    for (const auto& [what, bytes] : cases) {
        Store s;
        ASSERT_TRUE(File::WriteAtomic(s.Path(), bytes));
        LogCapture log;
        s.helper->Init();
        EXPECT_TRUE(s.helper->IsInit) << what;
        EXPECT_EQ(s.helper->user_data->diamond, 10) << what;
        EXPECT_EQ(s.Stored().diamond, 10) << what;
        const auto files = s.DataFiles();
        auto aside = std::find_if(files.begin(), files.end(), [](const std::string& f) {
            return f.rfind("USERDATA_PROFILE.damaged-", 0) == 0;
        });
        ASSERT_NE(aside, files.end()) << what;
        EXPECT_EQ(*File::ReadAll(s.dir / *aside), bytes) << what;
        EXPECT_TRUE(log.Contains("kept it as")) << what;
    }
}

// Up to a minute of results would be lost between two autosaves: quitting saves, and so does the
// store going away.
TEST(UserDataHelper, QuitAndTearDownSave) {
    {
        Store s;
        s.helper->Init();
        s.helper->user_data->diamond = 77;
        s.engine.Frame();
        s.engine.Quit();
        EXPECT_EQ(s.Stored().diamond, 77);
    }
    {
        Store s;
        s.helper->Init();
        s.helper->user_data->diamond = 78;
        platform::DestroyImmediate(s.helper->node());
        EXPECT_EQ(s.Stored().diamond, 78);
    }
}

// A file that cannot be moved aside is the only copy of the player's data: nothing writes over it,
// not the start, not the autosave, not going to the background.
TEST(UserDataHelper, DamagedFileThatCannotBeKeptAsideIsNeverWrittenOver) {
    Store s;
    UserDataModel rich;
    rich.diamond = 77;
    const std::string bytes = ToNrbf(rich).substr(0, 200);
    ASSERT_TRUE(File::WriteAtomic(s.Path(), bytes));
    File::SetRenameFailureForTesting([](const std::string&) { return std::string("Read-only file system"); });
    LogCapture log;
    s.helper->Init();
    File::SetRenameFailureForTesting(nullptr);
    EXPECT_TRUE(s.helper->IsInit);
    EXPECT_EQ(s.helper->user_data->diamond, 10);  // played in memory
    EXPECT_TRUE(log.Contains("cannot be kept aside (cannot rename " + s.Path() + ": Read-only file system)"));
    EXPECT_FALSE(s.helper->SaveLocal());
    s.helper->OnApplicationPause(true);
    s.engine.RunSeconds(61);
    EXPECT_TRUE(*File::ReadAll(s.Path()) == bytes);  // untouched
    EXPECT_EQ(s.ProfileFiles(), std::vector<std::string>{"USERDATA_PROFILE"});
}

// Out of file handles for a moment: the stored profile is fine and must not be taken for damaged.
TEST(UserDataHelper, ReadErrorIsNotDamage) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer runtime needs free file handles of its own";
#endif
    Store s;
    StoreProfile(77);
    const std::string bytes = *File::ReadAll(s.Path());
    LogCapture log;
    {
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
        rlimit low = saved;
        low.rlim_cur = 64;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
        std::vector<int> held;  // every handle below the limit taken
        for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) held.push_back(fd);
        s.helper->Init();
        for (int fd : held) ::close(fd);
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    }
    EXPECT_TRUE(s.helper->IsInit);
    EXPECT_TRUE(log.Contains("cannot be read now"));
    EXPECT_FALSE(log.Contains("kept it as"));
    EXPECT_FALSE(s.helper->SaveLocal());
    EXPECT_TRUE(*File::ReadAll(s.Path()) == bytes);  // untouched
    EXPECT_EQ(s.ProfileFiles(), std::vector<std::string>{"USERDATA_PROFILE"});
    EXPECT_EQ(s.Stored().diamond, 77);
}

// Cuts the save at every byte: the temp file holds what was written so far and the rename never
// happens. The stored profile must then be the old one, whole; once the write completes, the new one.
TEST(UserDataHelper, ASaveCutAtAnyMomentLeavesTheOldOrTheNewProfile) {
    Store s;
    StoreProfile(111);
    s.helper->Init();
    s.helper->user_data->diamond = 222;
    s.helper->user_data->UpdateSongPlayed(4, 900, 5, 70);
    const size_t size = ToNrbf(*s.helper->user_data).size();
    for (size_t cut = 0; cut <= size; cut += (cut < 64 || size - cut < 64) ? 1 : 7) {
        std::string temp;
        File::SetBeforeRenameHookForTesting([cut, &temp](const std::string& t) {
            std::filesystem::resize_file(t, cut);
            temp = t;
            return false;  // the process dies here
        });
        EXPECT_FALSE(s.helper->SaveLocal());
        File::SetBeforeRenameHookForTesting(nullptr);
        EXPECT_EQ(s.Stored().diamond, 111) << "cut at " << cut;
        // A short file, had it replaced the profile, is refused rather than read as a profile.
        if (cut < size) {
            EXPECT_FALSE(platform::FileHelper::ReadObject<UserDataModel>(temp)) << "cut at " << cut;
        }
        File::Remove(temp);
    }
    ASSERT_TRUE(s.helper->SaveLocal());
    EXPECT_EQ(s.Stored(), *s.helper->user_data);

    // The next start sweeps the crashed saves' leftovers.
    Store next;
    ASSERT_TRUE(
        File::WriteAtomic(next.Path() + ".tmp-" + std::to_string(DeadProcessId()) + "-1", "left over"));
    next.helper->Init();
    EXPECT_EQ(next.DataFiles(), std::vector<std::string>{"USERDATA_PROFILE"});
}

// Each save keeps the one before it; a damaged profile then costs the player one save, not all.
TEST(UserDataHelper, EverySaveKeepsThePreviousOneAsBackup) {
    Store s;
    StoreProfile(111);
    s.helper->Init();
    const std::string first = *File::ReadAll(s.Path());
    s.helper->user_data->diamond = 222;
    ASSERT_TRUE(s.helper->SaveLocal());
    EXPECT_EQ(*File::ReadAll(s.Path()), ToNrbf(*s.helper->user_data));  // the main file's bytes as ever
    EXPECT_EQ(*File::ReadAll(s.dir / "USERDATA_PROFILE.bak"), first);
    s.helper->user_data->diamond = 333;
    ASSERT_TRUE(s.helper->SaveLocal());
    EXPECT_EQ(s.Stored().diamond, 333);
    auto backup = platform::FileHelper::ReadObject<UserDataModel>(s.dir / "USERDATA_PROFILE.bak");
    ASSERT_TRUE(backup);
    EXPECT_EQ(backup->diamond, 222);
}

TEST(UserDataHelper, DamagedProfileFallsBackToThePreviousSave) {
    UserDataModel last;
    last.diamond = 222;
    const std::string saved = ToNrbf(last);
    std::string flipped = saved;
    flipped[0] = static_cast<char>(flipped[0] ^ 0x40);  // the record header itself
    const std::pair<const char*, std::string> cases[] = {
        {"garbage", "not a profile at all"},
        {"cut short", saved.substr(0, saved.size() / 2)},
        {"empty", ""},
        {"bit flip", flipped},
    };
    for (const auto& [what, bytes] : cases) {
        Store s;
        StoreProfile(111);
        s.helper->Init();
        s.helper->user_data->diamond = 222;
        ASSERT_TRUE(s.helper->SaveLocal());
        ASSERT_TRUE(File::WriteAtomic(s.Path(), bytes));  // the last save, damaged on disk
        s.helper->IsInit = false;                         // the next start
        LogCapture log;
        s.helper->Init();
        EXPECT_EQ(s.helper->user_data->diamond, 111) << what;
        EXPECT_EQ(s.Stored().diamond, 111) << what;
        EXPECT_TRUE(log.Contains("went back to the previous save")) << what;
        // The damaged file is kept aside and the backup is still the good one.
        auto backup = platform::FileHelper::ReadObject<UserDataModel>(s.dir / "USERDATA_PROFILE.bak");
        ASSERT_TRUE(backup) << what;
        EXPECT_EQ(backup->diamond, 111) << what;
        const auto files = s.DataFiles();
        EXPECT_EQ(
            std::count_if(files.begin(), files.end(),
                          [](const std::string& f) { return f.rfind("USERDATA_PROFILE.damaged-", 0) == 0; }),
            1)
            << what;
    }
    // A missing profile is a first start, not damage: the backup does not come back.
    Store s;
    StoreProfile(111);
    ASSERT_TRUE(File::Rename(s.Path(), s.dir / "USERDATA_PROFILE.bak"));
    s.helper->Init();
    EXPECT_EQ(s.helper->user_data->diamond, 10);
}

TEST(UserDataHelper, ASecondStoreStaysIdle) {
    Store s;
    LogCapture log;
    UserDataHelper* second = Node::Create("Other")->AddComponent<UserDataHelper>();
    EXPECT_EQ(UserDataHelper::instance, s.helper);
    EXPECT_TRUE(log.Contains("only one"));
    s.helper->Init();
    second->Init();
    s.engine.RunSeconds(61);  // the idle one never writes its empty profile
    EXPECT_EQ(s.Stored().diamond, 10);
}
