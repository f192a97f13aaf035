/*
 * Points AdsManager's notice hook at the popup controller. The controller is looked up at each
 * notice, so this may run before one exists; until then notices are dropped.
 */
#include "ui/ads/AdsNotice.h"

#include <string>

#include "online/ads/AdsManager.h"
#include "platform/core/Templates.h"
#include "ui/ConfirmPopupData.h"
#include "ui/PopupController.h"
#include "ui/PopupNames.h"

void InstallAdsNotice() {
    AdsManager::OpenNotice = [](const std::string& title, const std::string& message) {
        auto* popups = Tiny::PopupController::instance;
        if (!popups) return;
        if (platform::Templates::Has(popups->resourcesPath + "/" + Tiny::PopupNames::Confirm))
            popups->Popup(Tiny::PopupNames::Confirm, ConfirmPopupData(title, message, nullptr, false));
        else
            popups->Toast(message);
    };
}
