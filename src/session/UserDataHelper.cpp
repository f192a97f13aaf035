#include "session/UserDataHelper.h"

#include <ctime>
#include <optional>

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

void UserDataHelper::OnDestroy() { SingletonMono::OnDestroy(); }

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
    // Saves cut short by a crash leave their temp files behind; the stored files themselves are whole.
    File::RemoveStaleTempFiles(platform::FileHelper::DataPath());
    auto loaded = platform::FileHelper::LoadObjectFromLocal<UserDataModel>(PROFILE_KEY);
    if (loaded) {
        user_data = std::make_shared<UserDataModel>(std::move(*loaded));
    } else {
        const std::string path = platform::FileHelper::PathOf(PROFILE_KEY);
        // Only a damaged profile brings the previous save back; a missing one is a first start.
        std::optional<UserDataModel> previous;
        if (File::Exists(path)) {
            const std::string aside = KeepDamagedFileAside(path);
            if (auto backup = platform::FileHelper::ReadObject<UserDataModel>(
                    platform::FileHelper::PathOf(PROFILE_BACKUP)))
                previous = std::move(*backup);
            if (!aside.empty())
                Log::Error("-----> The stored profile cannot be read; kept it as " + aside +
                           (previous ? " and went back to the previous save" : " and started a new profile"));
        }
        user_data =
            previous ? std::make_shared<UserDataModel>(std::move(*previous)) : UserDataModel::Create();
        // A damaged file that could not be moved must not become the backup.
        if (File::Exists(path))
            platform::FileHelper::SaveObjectToLocal(*user_data, PROFILE_KEY);
        else
            WriteProfile();
    }
    IsInit = true;
}

bool UserDataHelper::SaveLocal() {
    if (!IsInit || !user_data) {
        Log::Debug("UserDataHelper: profile not loaded yet, save held back");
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

std::string UserDataHelper::KeepDamagedFileAside(const std::string& path) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::string aside = path + ".damaged-" + stamp;
    for (int n = 2; File::Exists(aside); ++n) aside = path + ".damaged-" + stamp + "-" + std::to_string(n);
    if (platform::Status s = File::Rename(path, aside); !s) {
        Log::Error("-----> The stored profile cannot be read and cannot be kept aside: " + s.error());
        return "";
    }
    return aside;
}
