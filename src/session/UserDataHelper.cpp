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
    RemoveStaleTempFiles();
    auto loaded = platform::FileHelper::LoadObjectFromLocal<UserDataModel>(PROFILE_KEY);
    if (loaded) {
        user_data = std::make_shared<UserDataModel>(std::move(*loaded));
    } else {
        const std::string path = platform::FileHelper::PathOf(PROFILE_KEY);
        if (File::Exists(path)) KeepDamagedFileAside(path);
        user_data = UserDataModel::Create();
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
    return platform::FileHelper::SaveObjectToLocal(*user_data, PROFILE_KEY);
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

void UserDataHelper::KeepDamagedFileAside(const std::string& path) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::string aside = path + ".damaged-" + stamp;
    for (int n = 2; File::Exists(aside); ++n) aside = path + ".damaged-" + stamp + "-" + std::to_string(n);
    if (platform::Status s = File::Rename(path, aside); !s) {
        Log::Error("-----> The stored profile cannot be read and cannot be kept aside: " + s.error());
        return;
    }
    Log::Error("-----> The stored profile cannot be read; kept it as " + aside +
               " and started a new profile");
}

// A save cut short by a crash leaves its temp file behind; the stored profile itself is whole.
void UserDataHelper::RemoveStaleTempFiles() {
    std::error_code ec;
    const std::string prefix = std::string(PROFILE_KEY) + ".tmp-";
    std::filesystem::directory_iterator it(platform::FileHelper::DataPath(), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) == 0) File::Remove(it->path().string());
    }
}
