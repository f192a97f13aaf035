/*
 * Shows the account's name and picture, and runs the login from its button. Refresh is the common
 * end of the start-up link, an earlier login and a login made here. The callbacks can outlive the
 * view, so they hold a weak reference to alive_ and test it before touching any member.
 */
#include "ui/social/ViewProfile.h"

#include "content/Localization.h"
#include "online/AvatarBox.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/render/Text.h"
#include "session/FacebookManager.h"
#include "session/UserDataHelper.h"
#include "ui/ConfirmPopupData.h"
#include "ui/PopupController.h"
#include "ui/PopupNames.h"

void ViewProfile::Start() {
    if (FacebookManager* facebook = FacebookManager::instance)
        facebook->OnLinkFacebookDataToParse = [this, alive = std::weak_ptr<char>(alive_)](bool) {
            if (!alive.expired()) Refresh();
        };
    // A view opened after the account was linked shows it at once.
    if (UserDataHelper::instance && UserDataHelper::instance->IsLogin())
        Refresh();
    else if (loginButton)
        loginButton->SetActive(true);
}

void ViewProfile::Refresh() {
    // Each part is checked on its own, so a view without a button, picture or name still refreshes
    // the rest.
    if (loginButton && UserDataHelper::instance) loginButton->SetActive(!UserDataHelper::instance->IsLogin());
    if (avatarBox && FacebookManager::instance) avatarBox->UpdateData(FacebookManager::instance->AvatarUrl());
    const UserDataHelper* store = UserDataHelper::instance;
    if (nameTxt && store && store->user_data)
        nameTxt->SetText(store->user_data->profile->facebook_name.get());
}

void ViewProfile::BtnLoginFB_Click() {
    UserDataHelper* store = UserDataHelper::instance;
    if (!store || store->IsLogin()) return;
    store->LogInWithFacebook([this, alive = std::weak_ptr<char>(alive_)](bool ok) {
        if (!alive.expired())
            OnFBLogin(ok);
        else if (!ok)
            ShowLoginFailed();
    });
}

void ViewProfile::OnFBLogin(bool isSuccess) {
    platform::Log::Error(std::string("Facebook res : ") + (isSuccess ? "True" : "False"));
    if (isSuccess)
        Refresh();
    else
        ShowLoginFailed();
}

void ViewProfile::ShowLoginFailed() {
    Tiny::PopupController* popups = Tiny::PopupController::instance;
    if (!popups) return;
    popups->Popup(
        Tiny::PopupNames::Confirm,
        ConfirmPopupData("NOTICE", Localization::Get("25", "Login Facebook Fail!"), nullptr, false));
}
