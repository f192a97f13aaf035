#pragma once
// The settings popup: the app's version, the sound and music switches, links to the privacy policy,
// the terms of use and the store page, the calibration, and a row for the language.
#include <any>
#include <string>

#include "ui/Controller.h"
#include "ui/dialogs/DialogLinks.h"

namespace platform {
class Node;
class Text;
class Toggle;
}  // namespace platform

namespace Tiny {

class SettingPopup : public Controller {
public:
    platform::Text* versionText = nullptr;
    platform::Toggle* soundToggle = nullptr;
    platform::Toggle* musicToggle = nullptr;
    platform::Node* languageRow = nullptr;
    platform::Text* languageText = nullptr;
    std::string appVersion = TILES_VERSION;
    DialogLinks links = DialogLinks::FromSettings();

    void OnActived(const std::any& data) override;
    void OnToggleSoundClicked(bool v);
    void OnToggleMusicClicked(bool v);
    void OnPrivacyClicked();
    void OnTermClicked();
    void OnRateClicked();
    void OnCalibrateClicked();
    // The language row: the next of the table's languages, every open label re-labelled at once.
    void OnLanguageClicked();

    void OnEnable() override;
    void OnDisable() override;

private:
    void ShowLanguage();
};

}  // namespace Tiny
