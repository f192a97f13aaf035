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
    // Left for the language switch.
    platform::Node* languageRow = nullptr;
    std::string appVersion = TILES_VERSION;
    DialogLinks links = DialogLinks::FromSettings();

    void OnActived(const std::any& data) override;
    void OnToggleSoundClicked(bool v);
    void OnToggleMusicClicked(bool v);
    void OnPrivacyClicked();
    void OnTermClicked();
    void OnRateClicked();
    void OnCalibrateClicked();
};

}  // namespace Tiny
