#pragma once
// The profile store: loads the profile at start-up (or makes a new one), saves it every 60 seconds of
// game time and whenever the app goes to the background, and tells whether an account is linked.
//
// Saves are held back until Init has loaded or created the live profile, so an early autosave or
// pause never replaces the stored profile with a placeholder. A stored file that cannot be read is
// kept aside under a new name and a new profile starts; start-up never stops on it.
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/SingletonMono.h"
#include "session/ProfileCloud.h"
#include "session/UserDataModel.h"

class UserDataHelper : public platform::SingletonMono<UserDataHelper> {
public:
    static constexpr const char* PROFILE_KEY = "USERDATA_PROFILE";
    static constexpr float TIME_UPDATE = 60;

    // The online layer's half; none until it is installed.
    static inline ProfileCloud* cloud = nullptr;

    std::shared_ptr<UserDataModel> user_data;
    bool IsInit = false;
    float autoSaveTimer = TIME_UPDATE;

    void Awake() override;
    void OnDestroy() override;
    void OnSecondInstance() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

    void Init();
    // False when nothing was written (not initialized yet, or the write failed).
    bool SaveLocal();
    bool IsLogin() const;
    std::string FacebookId() const;
    // Uploads the profile when an account is linked and logged in.
    void UpdateData();

private:
    bool WriteProfile();
    void KeepDamagedFileAside(const std::string& path);
    void RemoveStaleTempFiles();
};
