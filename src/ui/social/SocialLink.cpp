/*
 * Installs a ProfileSync as the global cloud store on Awake and routes its questions to a popup;
 * OnDestroy takes both away again. This component owns the sync and the global is a raw pointer to
 * it, so the pointer has to be cleared before the sync is freed.
 */
#include "ui/social/SocialLink.h"

#include "platform/core/Log.h"
#include "session/FacebookManager.h"
#include "session/ProfileSync.h"
#include "session/UserDataHelper.h"
#include "ui/ConfirmPopupData.h"
#include "ui/PopupController.h"
#include "ui/PopupNames.h"

// Defined here, where ProfileSync is a complete type, because the header only forward-declares
// what the unique_ptr must delete.
SocialLink::SocialLink() = default;
SocialLink::~SocialLink() = default;

void SocialLink::Awake() {
    FacebookManager* facebook = FacebookManager::instance;
    // Returning here leaves sync_ null, which makes OnDestroy leave another owner's sync and popup
    // hook alone.
    if (!facebook || UserDataHelper::cloud) {
        platform::Log::Warning("SocialLink: no social login, or a cloud sync is already in place");
        return;
    }
    sync_ = std::make_unique<ProfileSync>(*facebook);
    UserDataHelper::cloud = sync_.get();
    ProfileSync::showConfirm = [](const std::string& title, const std::string& message,
                                  std::function<void(bool)> answer, bool isConfirm) {
        Tiny::PopupController* popups = Tiny::PopupController::instance;
        if (!popups) {
            // With no popup to ask, the answer is no, so the asker isn't left waiting.
            if (answer) answer(false);
            return;
        }
        popups->Popup(Tiny::PopupNames::Confirm,
                      ConfirmPopupData(title, message, std::move(answer), isConfirm));
    };
}

void SocialLink::OnDestroy() {
    if (!sync_) return;
    if (UserDataHelper::cloud == sync_.get()) UserDataHelper::cloud = nullptr;
    ProfileSync::showConfirm = nullptr;
    sync_.reset();
}
