#include "ui/dialogs/DialogScenes.h"

#include <memory>
#include <string>

#include "content/Localization.h"
#include "platform/core/Node.h"
#include "platform/core/Templates.h"
#include "platform/input/Toggle.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/Font.h"
#include "platform/render/Image.h"
#include "platform/render/Text.h"
#include "session/ProfileSync.h"
#include "ui/PopupController.h"
#include "ui/PopupNames.h"
#include "ui/ZoomAnimation.h"
#include "ui/dialogs/ConfirmPopup.h"
#include "ui/dialogs/RatePopUp.h"
#include "ui/dialogs/SettingPopup.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/UiKit.h"

using platform::AnchorPreset;
using platform::Color;
using platform::Node;
using platform::Vec2;

namespace {

const char* const kDialogTemplates[] = {"Popups/Confirm", "Popups/Setting", "Popups/Rating"};

struct DialogFrame {
    Node* root = nullptr;
    Node* panel = nullptr;
};

// A dimmed backdrop and a white card that zoom in together.
DialogFrame PopupFrame(const char* name, Node* parent, Vec2 size) {
    DialogFrame f;
    f.root = uikit::Rect(parent, name, {0, 0}, {0, 0}, AnchorPreset::StretchAll);
    Node* dim = uikit::Rect(f.root, "Background", {0, 0}, {0, 0}, AnchorPreset::StretchAll);
    uikit::Panel(dim, Color::black());
    auto* dimGroup = dim->AddComponent<platform::CanvasGroup>();
    dimGroup->SetAlpha(0.6f);
    f.panel = uikit::Rect(f.root, "Panel", {0, 0}, size);
    uikit::Panel(f.panel, Color::white(), 48);
    auto* panelGroup = f.panel->AddComponent<platform::CanvasGroup>();
    auto* zoom = f.root->AddComponent<Tiny::ZoomAnimation>();
    zoom->Background = dimGroup;
    zoom->Panel = panelGroup;
    return f;
}

platform::Text* ButtonCaption(platform::Button* b) {
    return b->node()->GetComponentInChildren<platform::Text>(true);
}

platform::Text* WrappedLabel(Node* parent, const std::string& text, Vec2 pos, Vec2 box, float size,
                             Color color) {
    platform::Text* t = uikit::Label(parent, text, pos, size, color, AnchorPreset::Center, box.x);
    t->node()->GetComponent<platform::RectTransform>()->sizeDelta = box;
    t->SetWrap(true);
    return t;
}

Node* BuildConfirm(Node* parent) {
    DialogFrame f = PopupFrame(Tiny::PopupNames::Confirm, parent, {900, 720});
    auto* popup = f.root->AddComponent<Tiny::ConfirmPopup>();
    popup->title = uikit::Label(f.panel, "", {0, 250}, 64, uikit::kInk, AnchorPreset::Center, 820);
    popup->title->SetFontStyle(platform::kFontBold);
    popup->message = WrappedLabel(f.panel, "", {0, 40}, {800, 280}, 44, uikit::kInk);
    popup->confirmBtn = uikit::MakeButton(f.panel, "Yes", {-210, -250}, {360, 130}, uikit::kAccent);
    popup->cancelBtn = uikit::MakeButton(f.panel, "No", {210, -250}, {360, 130}, uikit::kInk);
    popup->confirmTxt = ButtonCaption(popup->confirmBtn);
    popup->cancelTxt = ButtonCaption(popup->cancelBtn);
    popup->confirmBtn->onClick.Add(popup, [popup] { popup->OnConfirm_Click(); });
    popup->cancelBtn->onClick.Add(popup, [popup] { popup->OnCancel_Click(); });
    return f.root;
}

// An on/off switch: a grey track with the knob on the left, and over it, shown while on, the
// accent track with the knob on the right.
platform::Toggle* SettingSwitch(Node* parent, Vec2 pos) {
    Node* track = uikit::Rect(parent, "Switch", pos, {170, 86});
    uikit::Panel(track, {0.78f, 0.78f, 0.82f, 1}, 43);
    uikit::Panel(uikit::Rect(track, "Knob", {-42, 0}, {70, 70}), Color::white(), 35);
    Node* on = uikit::Rect(track, "On", {0, 0}, {0, 0}, AnchorPreset::StretchAll);
    uikit::Panel(on, uikit::kAccent, 43);
    uikit::Panel(uikit::Rect(on, "Knob", {42, 0}, {70, 70}), Color::white(), 35);
    auto* toggle = track->AddComponent<platform::Toggle>();
    toggle->graphic = on;
    return toggle;
}

Node* SettingRow(Node* panel, const std::string& text, float y) {
    Node* row = uikit::Rect(panel, "Row", {0, y}, {780, 110});
    platform::Text* t = uikit::Label(row, text, {20, 0}, 48, uikit::kInk, AnchorPreset::MiddleLeft, 520);
    t->SetAlignment(platform::TextAnchor::MiddleLeft);
    return row;
}

Node* BuildSetting(Node* parent) {
    DialogFrame f = PopupFrame(Tiny::PopupNames::Setting, parent, {900, 1440});
    auto* popup = f.root->AddComponent<Tiny::SettingPopup>();
    platform::Text* title = uikit::Label(f.panel, Localization::Get("Setting", "Settings"), {0, 620}, 70,
                                         uikit::kInk, AnchorPreset::Center, 820);
    title->SetFontStyle(platform::kFontBold);

    popup->soundToggle =
        SettingSwitch(SettingRow(f.panel, Localization::Get("Sound", "Sound"), 460), {300, 0});
    popup->soundToggle->onValueChanged.Add(popup, [popup](bool v) { popup->OnToggleSoundClicked(v); });
    popup->musicToggle =
        SettingSwitch(SettingRow(f.panel, Localization::Get("Music", "Music"), 330), {300, 0});
    popup->musicToggle->onValueChanged.Add(popup, [popup](bool v) { popup->OnToggleMusicClicked(v); });
    popup->languageRow = SettingRow(f.panel, Localization::Get("Language", "Language"), 200);
    popup->languageRow->name = "LanguageRow";
    platform::Text* language = uikit::Label(popup->languageRow, "English", {-20, 0}, 44,
                                            {0.45f, 0.45f, 0.5f, 1}, AnchorPreset::MiddleRight, 300);
    language->SetAlignment(platform::TextAnchor::MiddleRight);

    struct Link {
        const char* key;
        const char* text;
        float y;
        Color color;
        void (Tiny::SettingPopup::*action)();
    };
    const Link links[] = {
        {"Calibrate", "Calibrate", 40, uikit::kAccent, &Tiny::SettingPopup::OnCalibrateClicked},
        {"PrivacyPolicy", "Privacy policy", -110, uikit::kInk, &Tiny::SettingPopup::OnPrivacyClicked},
        {"TermsOfUse", "Terms of use", -250, uikit::kInk, &Tiny::SettingPopup::OnTermClicked},
        {"RateUs", "Rate the game", -390, uikit::kInk, &Tiny::SettingPopup::OnRateClicked},
    };
    for (const Link& l : links) {
        auto action = l.action;
        uikit::MakeButton(f.panel, Localization::Get(l.key, l.text), {0, l.y}, {720, 120}, l.color)
            ->onClick.Add(popup, [popup, action] { (popup->*action)(); });
    }
    uikit::MakeButton(f.panel, Localization::Get("Close", "Close"), {0, -540}, {360, 110}, uikit::kWarn)
        ->onClick.Add(popup, [popup] { popup->OnClose(); });
    popup->versionText =
        uikit::Label(f.panel, "", {0, -650}, 38, {0.5f, 0.5f, 0.55f, 1}, AnchorPreset::Center, 820);
    return f.root;
}

Node* BuildRating(Node* parent) {
    DialogFrame f = PopupFrame(Tiny::PopupNames::Rating, parent, {900, 680});
    auto* popup = f.root->AddComponent<Tiny::RatePopUp>();
    popup->urlRateAndroid = DialogLinks::FromSettings().store;
    popup->urlRateIOS = popup->urlRateAndroid;
    platform::Text* title = uikit::Label(f.panel, Localization::Get("RateTitle", "Enjoying the game?"),
                                         {0, 220}, 64, uikit::kInk);
    title->SetFontStyle(platform::kFontBold);
    WrappedLabel(f.panel,
                 Localization::Get("RateMessage", "A few stars on the store help us make more songs."),
                 {0, 40}, {800, 200}, 44, uikit::kInk);
    uikit::MakeButton(f.panel, Localization::Get("RateNow", "Rate"), {-210, -220}, {360, 130}, uikit::kAccent)
        ->onClick.Add(popup, [popup] { popup->RateTap(); });
    uikit::MakeButton(f.panel, Localization::Get("RateLater", "Later"), {210, -220}, {360, 130}, uikit::kInk)
        ->onClick.Add(popup, [popup] { popup->LateTap(); });
    return f.root;
}

}  // namespace

void RegisterDialogScenes() {
    platform::Templates::Register(kDialogTemplates[0], BuildConfirm);
    platform::Templates::Register(kDialogTemplates[1], BuildSetting);
    platform::Templates::Register(kDialogTemplates[2], BuildRating);
    ProfileSync::showConfirm = [](const std::string& title, const std::string& message,
                                  std::function<void(bool)> onConfirmPopUpResponse, bool isConfirm) {
        Tiny::PopupController* popups = Tiny::PopupController::instance;
        if (!popups) {
            if (onConfirmPopUpResponse) onConfirmPopUpResponse(false);  // no way to ask: declined
            return;
        }
        popups->Popup(Tiny::PopupNames::Confirm,
                      ConfirmPopupData(title, message, std::move(onConfirmPopUpResponse), isConfirm));
    };
}

void UnregisterDialogScenes() {
    for (const char* name : kDialogTemplates) platform::Templates::Unregister(name);
    ProfileSync::showConfirm = nullptr;
}
