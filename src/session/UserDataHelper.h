#pragma once
// The profile store: loads the profile at start-up (or makes a new one), saves it every 60 seconds of
// game time, whenever the app goes to the background (quitting included) and when the store goes
// away, and tells whether an account is linked.
//
// Saves are held back until Init has loaded or created the live profile, so an early autosave or
// pause never replaces the stored profile with a placeholder. A stored file that cannot be decoded is
// kept aside under a new name and a new profile starts; one that cannot be read at all, or cannot be
// moved aside, is left alone and the new profile stays in memory only. Start-up never stops on it.
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/SingletonMono.h"
#include "session/ProfileCloud.h"
#include "session/UserDataModel.h"

class UserDataHelper : public platform::SingletonMono<UserDataHelper> {
public:
    static constexpr const char* PROFILE_KEY = "USERDATA_PROFILE";
    // The save before the last one, kept beside it by every save: a damaged profile falls back to it.
    static constexpr const char* PROFILE_BACKUP = "USERDATA_PROFILE.bak";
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

    // Linking the profile to the cloud copy through the installed cloud half; each callback gets the
    // outcome once (false without a cloud half).
    void LogInWithFacebook(ProfileCloud::ResponseCallback callback);
    void FBCallBack(const FBProfile* fBProfile, ProfileCloud::ResponseCallback callback);
    void LinkFacebookDataToParse(ProfileCloud::ResponseCallback callback);
    // Drops the Facebook identity from the profile and logs out; the backend is not told.
    void UnlinkFBAndParse();

private:
    bool WriteProfile();
    // True when the file was renamed out of the way; `then` says what happens next, for the log.
    bool KeepDamagedFileAside(const std::string& path, const char* then);
    // A new live profile; written at once only when nothing of the player's can be lost by it.
    void StartNewProfile(bool mayWrite);
    void RemoveStaleTempFiles();
    bool savesHeld_ = false;  // the stored file could not be read or moved: never write over it
};
