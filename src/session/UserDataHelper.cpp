#include "session/UserDataHelper.h"

#include <ctime>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/storage/File.h"
#include "platform/storage/FileHelper.h"

using platform::File;
using platform::Log;

void UserDataHelper::OnSecondInstance() {
    Log::Warning("UserDataHelper: there should be only one profile store; this one stays idle");
}

void UserDataHelper::Awake() {
    SingletonMono::Awake();
    if (!IsTheInstance()) return;
    autoSaveTimer = TIME_UPDATE;
}

void UserDataHelper::OnDestroy() {
    // The scene going away (the app closing) is the last chance to keep what the last minute earned.
    if (IsTheInstance()) SaveLocal();
    SingletonMono::OnDestroy();
}

void UserDataHelper::Update() {
    if (!IsTheInstance()) return;
    autoSaveTimer -= platform::Time::deltaTime;
    if (autoSaveTimer <= 0) {
        SaveLocal();
        autoSaveTimer = TIME_UPDATE;
    }
}

void UserDataHelper::OnApplicationPause(bool paused) {
    if (!IsTheInstance() || !paused) return;
    SaveLocal();
    autoSaveTimer = TIME_UPDATE;
    UpdateData();
}

void UserDataHelper::Init() {
    if (IsInit) return;
    RemoveStaleTempFiles();
    const std::string path = platform::FileHelper::PathOf(PROFILE_KEY);
    if (!File::Exists(path)) {
        Log::Error(std::string(PROFILE_KEY) + " can not be found: " + path);
        StartNewProfile(true);
        return;
    }
    auto bytes = File::ReadAll(path);
    if (!bytes) {
        // Too many open files, an I/O hiccup: the file may be fine, so it is neither damaged nor
        // replaced. This session plays on a new profile that is never written over it.
        Log::Error("-----> The stored profile cannot be read now (" + bytes.error() +
                   "); it is left as it is and this session's progress will not be saved");
        StartNewProfile(false);
        return;
    }
    auto loaded = platform::FromNrbf<UserDataModel>(*bytes);
    if (loaded) {
        user_data = std::make_shared<UserDataModel>(std::move(*loaded));
        IsInit = true;
        return;
    }
    Log::Error(std::string(PROFILE_KEY) + " can not be read: " + loaded.error());
    // The previous save stands in for a damaged one; a missing profile is a first start, not damage.
    auto previous =
        platform::FileHelper::ReadObject<UserDataModel>(platform::FileHelper::PathOf(PROFILE_BACKUP));
    // Only a file kept aside may be replaced; otherwise it stays the one copy of the player's data.
    const bool kept =
        KeepDamagedFileAside(path, previous ? "went back to the previous save" : "started a new profile");
    if (kept && previous) {
        user_data = std::make_shared<UserDataModel>(std::move(*previous));
        WriteProfile();  // nothing at the profile's name now, so the backup stays as it is
        IsInit = true;
        return;
    }
    StartNewProfile(kept);
}

void UserDataHelper::StartNewProfile(bool mayWrite) {
    user_data = UserDataModel::Create();
    savesHeld_ = !mayWrite;
    if (mayWrite) WriteProfile();
    IsInit = true;
}

bool UserDataHelper::SaveLocal() {
    if (!IsInit || !user_data) {
        Log::Debug("UserDataHelper: profile not loaded yet, save held back");
        return false;
    }
    if (savesHeld_) {
        Log::Warning(
            "UserDataHelper: the stored profile could not be read or kept aside; not saving over it");
        return false;
    }
    return WriteProfile();
}

bool UserDataHelper::WriteProfile() {
    return platform::FileHelper::SaveObjectToLocal(*user_data, PROFILE_KEY, PROFILE_BACKUP);
}

bool UserDataHelper::IsLogin() const {
    return user_data && !user_data->facebook_id->empty() && cloud && cloud->IsFacebookLoggedIn();
}

std::string UserDataHelper::FacebookId() const {
    return user_data ? user_data->facebook_id.get() : std::string();
}

void UserDataHelper::UpdateData() {
    if (!IsLogin()) return;
    cloud->UpdateData(*this);
}

void UserDataHelper::LogInWithFacebook(ProfileCloud::ResponseCallback callback) {
    if (cloud)
        cloud->LogInWithFacebook(*this, std::move(callback));
    else if (callback)
        callback(false);
}

void UserDataHelper::FBCallBack(const FBProfile* fBProfile, ProfileCloud::ResponseCallback callback) {
    if (cloud)
        cloud->FBCallBack(*this, fBProfile, std::move(callback));
    else if (callback)
        callback(false);
}

void UserDataHelper::LinkFacebookDataToParse(ProfileCloud::ResponseCallback callback) {
    if (cloud)
        cloud->LinkFacebookDataToParse(*this, std::move(callback));
    else if (callback)
        callback(false);
}

void UserDataHelper::UnlinkFBAndParse() {
    if (cloud)
        cloud->UnlinkFBAndParse(*this);
    else if (user_data)
        user_data->UnlinkFB();
}

void ProfileCloud::UnlinkFBAndParse(UserDataHelper& store) {
    if (store.user_data) store.user_data->UnlinkFB();
}

bool UserDataHelper::KeepDamagedFileAside(const std::string& path, const char* then) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::string aside = path + ".damaged-" + stamp;
    for (int n = 2; File::Exists(aside); ++n) aside = path + ".damaged-" + stamp + "-" + std::to_string(n);
    if (platform::Status s = File::Rename(path, aside); !s) {
        Log::Error("-----> The stored profile cannot be read and cannot be kept aside (" + s.error() +
                   "); it is left as it is and this session's progress will not be saved");
        return false;
    }
    Log::Error("-----> The stored profile cannot be read; kept it as " + aside + " and " + then);
    return true;
}

// Saves cut short by a crash leave their temp files behind; the stored files themselves are whole.
void UserDataHelper::RemoveStaleTempFiles() { File::RemoveStaleTempFiles(platform::FileHelper::DataPath()); }
