/*
 * Fills the settings popup from the current state each time it is activated and passes each click
 * on to the sound switches, the link opener, the location service or the popup controller. The
 * language label also follows Localization::OnChanged, but only between OnEnable and OnDisable.
 */
#include "ui/dialogs/SettingPopup.h"

#include <algorithm>
#include <string>
#include <vector>

#include "content/Localization.h"
#include "content/LocationService.h"
#include "platform/core/Format.h"
#include "platform/input/Toggle.h"
#include "platform/render/Text.h"
#include "ui/PopupController.h"
#include "ui/dialogs/DialogNames.h"
#include "ui/dialogs/SoundSwitches.h"

namespace Tiny {

void SettingPopup::OnActived(const std::any& data) {
    Controller::OnActived(data);
    if (versionText)
        versionText->SetText(platform::Format(Localization::Get("settings.version", "v{0}"), appVersion));
    ShowLanguage();
    if (soundToggle) soundToggle->SetIsOn(SoundSwitches::IsSoundOn(), false);
    if (musicToggle) musicToggle->SetIsOn(SoundSwitches::IsMusicOn(), false);
}

void SettingPopup::OnToggleSoundClicked(bool v) { SoundSwitches::SetSoundOn(v); }
void SettingPopup::OnToggleMusicClicked(bool v) { SoundSwitches::SetMusicOn(v); }
void SettingPopup::OnPrivacyClicked() { OpenLink(links.privacy); }
void SettingPopup::OnTermClicked() { OpenLink(links.terms); }
void SettingPopup::OnRateClicked() { OpenLink(links.store); }

void SettingPopup::OnEnable() {
    // Registered under this popup's address, the same key OnDisable removes by; the callback
    // captures `this`, so it must not outlive the popup.
    Localization::OnChanged.Add(this, [this] { ShowLanguage(); });
}

void SettingPopup::OnDisable() { Localization::OnChanged.Remove(this); }

void SettingPopup::ShowLanguage() {
    if (!languageText) return;
    // The table's current language: it changes before the location service hears of it.
    const std::string& language = Localization::currentLanguage;
    // With no language chosen yet, the label falls back to English.
    languageText->SetText(language.empty() ? Localization::Get("language.English", "English")
                                           : Localization::Get("language." + language, language));
}

void SettingPopup::OnLanguageClicked() {
    const std::vector<std::string>& languages = Localization::languages;
    // An empty table has no entry 0 to fall back on, so the indexing below needs this guard.
    if (languages.empty()) return;
    auto it = std::find(languages.begin(), languages.end(), Localization::currentLanguage);
    // Steps round the table: with three languages, index 2 gives (2 + 1) % 3 = 0. A current
    // language missing from the table starts again at 0.
    const size_t next =
        it == languages.end() ? 0 : (static_cast<size_t>(it - languages.begin()) + 1) % languages.size();
    LocationService::SetLanguage(languages[next]);
    ShowLanguage();
}

void SettingPopup::OnCalibrateClicked() {
    if (PopupController* popups = PopupController::instance) popups->Popup(DialogNames::Calibration);
}

}  // namespace Tiny
