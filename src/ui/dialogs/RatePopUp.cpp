/*
 * Sends the player to the store page, then records the tap in the preferences and closes; a failed
 * save is only logged.
 */
#include "ui/dialogs/RatePopUp.h"

#include "platform/core/Log.h"
#include "platform/storage/PlayerPrefs.h"
#include "ui/dialogs/DialogLinks.h"

namespace Tiny {

void RatePopUp::RateTap() {
    OpenLink(urlRateAndroid);
    platform::PlayerPrefs::SetInt(KEY_RATE, 1);
    if (!platform::PlayerPrefs::Save()) platform::Log::Warning("cannot save the settings");
    Controller::OnClose();
}

}  // namespace Tiny
