#pragma once
// The cloud half of the profile store: links the live profile to its cloud copy through "Login",
// decides which copy wins, uploads on going to the background, and unlinks.
//
// Answers arrive on the backend client's worker thread and are handed to the main-thread dispatcher
// before anything reads them or touches the profile or a screen.
#include <functional>
#include <memory>
#include <string>

#include "online/FacebookLogin.h"
#include "platform/services/CloudFunctions.h"
#include "session/CloudLoginModel.h"
#include "session/ProfileCloud.h"

class ProfileSync : public ProfileCloud {
public:
    // Opens the popup "Confirm" with a ConfirmPopupData of these members (title, message, answer
    // callback, two-button form); set by the popup system, which sits above this layer, and by tests.
    // Without it the question counts as declined.
    using ShowConfirm = std::function<void(const std::string& title, const std::string& message,
                                           std::function<void(bool)> onConfirmPopUpResponse, bool isConfirm)>;
    static inline ShowConfirm showConfirm;

    explicit ProfileSync(FacebookLogin& facebook) : facebook_(facebook) {}

    bool IsFacebookLoggedIn() const override { return facebook_.IsLoggedIn(); }
    void UpdateData(UserDataHelper& store) override;
    void LogInWithFacebook(UserDataHelper& store, ResponseCallback callback) override;
    void FBCallBack(UserDataHelper& store, const FBProfile* fBProfile, ResponseCallback callback) override;
    void LinkFacebookDataToParse(UserDataHelper& store, ResponseCallback callback) override;
    void UnlinkFBAndParse(UserDataHelper& store) override;

    // The link decision, on the main thread, with the answer of "Login".
    void OnLoginAnswer(const platform::CloudAnswer& answer, const ResponseCallback& callback);

private:
    void AddToken(platform::Json& params) const;

    FacebookLogin& facebook_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();  // posted steps skip a gone sync
};
