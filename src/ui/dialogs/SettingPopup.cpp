#include "ui/dialogs/SettingPopup.h"

#include "platform/core/Format.h"
#include "platform/input/Toggle.h"
#include "platform/render/Text.h"
#include "ui/PopupController.h"
#include "ui/dialogs/DialogNames.h"
#include "ui/dialogs/SoundSwitches.h"

namespace Tiny {

void SettingPopup::OnActived(const std::any& data) {
    Controller::OnActived(data);
    if (versionText) versionText->SetText(platform::Format("v{0}", appVersion));
    if (soundToggle) soundToggle->SetIsOn(SoundSwitches::IsSoundOn(), false);
    if (musicToggle) musicToggle->SetIsOn(SoundSwitches::IsMusicOn(), false);
}

void SettingPopup::OnToggleSoundClicked(bool v) { SoundSwitches::SetSoundOn(v); }
void SettingPopup::OnToggleMusicClicked(bool v) { SoundSwitches::SetMusicOn(v); }
void SettingPopup::OnPrivacyClicked() { OpenLink(links.privacy); }
void SettingPopup::OnTermClicked() { OpenLink(links.terms); }
void SettingPopup::OnRateClicked() { OpenLink(links.store); }

void SettingPopup::OnCalibrateClicked() {
    if (PopupController* popups = PopupController::instance) popups->Popup(DialogNames::Calibration);
}

}  // namespace Tiny
