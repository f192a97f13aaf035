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
using namespace uikit;

namespace {

const char* const kTemplates[] = {"Popups/Confirm", "Popups/Setting", "Popups/Rating"};

struct Frame {
    Node* root = nullptr;
    Node* panel = nullptr;
};

// A dimmed backdrop and a white card that zoom in together.
Frame PopupFrame(const char* name, Node* parent, Vec2 size) {
    Frame f;
    f.root = Rect(parent, name, {0, 0}, {0, 0}, AnchorPreset::StretchAll);
    Node* dim = Rect(f.root, "Background", {0, 0}, {0, 0}, AnchorPreset::StretchAll);
    Panel(dim, Color::black());
    auto* dimGroup = dim->AddComponent<platform::CanvasGroup>();
    dimGroup->SetAlpha(0.6f);
    f.panel = Rect(f.root, "Panel", {0, 0}, size);
    Panel(f.panel, Color::white(), 48);
    auto* panelGroup = f.panel->AddComponent<platform::CanvasGroup>();
    auto* zoom = f.root->AddComponent<Tiny::ZoomAnimation>();
    zoom->Background = dimGroup;
    zoom->Panel = panelGroup;
    return f;
}

platform::Text* Caption(platform::Button* b) {
    return b->node()->GetComponentInChildren<platform::Text>(true);
}

platform::Text* Wrapped(Node* parent, const std::string& text, Vec2 pos, Vec2 box, float size, Color color) {
    platform::Text* t = Label(parent, text, pos, size, color, AnchorPreset::Center, box.x);
    t->node()->GetComponent<platform::RectTransform>()->sizeDelta = box;
    t->SetWrap(true);
    return t;
}

Node* BuildConfirm(Node* parent) {
    Frame f = PopupFrame(Tiny::PopupNames::Confirm, parent, {900, 720});
    auto* popup = f.root->AddComponent<Tiny::ConfirmPopup>();
    popup->title = Label(f.panel, "", {0, 250}, 64, kInk, AnchorPreset::Center, 820);
    popup->title->SetFontStyle(platform::kFontBold);
    popup->message = Wrapped(f.panel, "", {0, 40}, {800, 280}, 44, kInk);
    popup->confirmBtn = MakeButton(f.panel, "Yes", {-210, -250}, {360, 130}, kAccent);
    popup->cancelBtn = MakeButton(f.panel, "No", {210, -250}, {360, 130}, kInk);
    popup->confirmTxt = Caption(popup->confirmBtn);
    popup->cancelTxt = Caption(popup->cancelBtn);
    popup->confirmBtn->onClick.Add(popup, [popup] { popup->OnConfirm_Click(); });
    popup->cancelBtn->onClick.Add(popup, [popup] { popup->OnCancel_Click(); });
    return f.root;
}

// An on/off switch: a grey track with the knob on the left, and over it, shown while on, the
// accent track with the knob on the right.
platform::Toggle* Switch(Node* parent, Vec2 pos) {
    Node* track = Rect(parent, "Switch", pos, {170, 86});
    Panel(track, {0.78f, 0.78f, 0.82f, 1}, 43);
    Panel(Rect(track, "Knob", {-42, 0}, {70, 70}), Color::white(), 35);
    Node* on = Rect(track, "On", {0, 0}, {0, 0}, AnchorPreset::StretchAll);
    Panel(on, kAccent, 43);
    Panel(Rect(on, "Knob", {42, 0}, {70, 70}), Color::white(), 35);
    auto* toggle = track->AddComponent<platform::Toggle>();
    toggle->graphic = on;
    return toggle;
}

Node* SettingRow(Node* panel, const std::string& text, float y) {
    Node* row = Rect(panel, "Row", {0, y}, {780, 110});
    platform::Text* t = Label(row, text, {20, 0}, 48, kInk, AnchorPreset::MiddleLeft, 520);
    t->SetAlignment(platform::TextAnchor::MiddleLeft);
    return row;
}

Node* BuildSetting(Node* parent) {
    Frame f = PopupFrame(Tiny::PopupNames::Setting, parent, {900, 1440});
    auto* popup = f.root->AddComponent<Tiny::SettingPopup>();
    platform::Text* title = Label(f.panel, Localization::Get("Setting", "Settings"), {0, 620}, 70, kInk,
                                  AnchorPreset::Center, 820);
    title->SetFontStyle(platform::kFontBold);

    popup->soundToggle = Switch(SettingRow(f.panel, Localization::Get("Sound", "Sound"), 460), {300, 0});
    popup->soundToggle->onValueChanged.Add(popup, [popup](bool v) { popup->OnToggleSoundClicked(v); });
    popup->musicToggle = Switch(SettingRow(f.panel, Localization::Get("Music", "Music"), 330), {300, 0});
    popup->musicToggle->onValueChanged.Add(popup, [popup](bool v) { popup->OnToggleMusicClicked(v); });
    popup->languageRow = SettingRow(f.panel, Localization::Get("Language", "Language"), 200);
    popup->languageRow->name = "LanguageRow";
    platform::Text* language = Label(popup->languageRow, "English", {-20, 0}, 44, {0.45f, 0.45f, 0.5f, 1},
                                     AnchorPreset::MiddleRight, 300);
    language->SetAlignment(platform::TextAnchor::MiddleRight);

    struct Link {
        const char* key;
        const char* text;
        float y;
        Color color;
        void (Tiny::SettingPopup::*action)();
    };
    const Link links[] = {
        {"Calibrate", "Calibrate", 40, kAccent, &Tiny::SettingPopup::OnCalibrateClicked},
        {"PrivacyPolicy", "Privacy policy", -110, kInk, &Tiny::SettingPopup::OnPrivacyClicked},
        {"TermsOfUse", "Terms of use", -250, kInk, &Tiny::SettingPopup::OnTermClicked},
        {"RateUs", "Rate the game", -390, kInk, &Tiny::SettingPopup::OnRateClicked},
    };
    for (const Link& l : links) {
        auto action = l.action;
        MakeButton(f.panel, Localization::Get(l.key, l.text), {0, l.y}, {720, 120}, l.color)
            ->onClick.Add(popup, [popup, action] { (popup->*action)(); });
    }
    MakeButton(f.panel, Localization::Get("Close", "Close"), {0, -540}, {360, 110}, kWarn)
        ->onClick.Add(popup, [popup] { popup->OnClose(); });
    popup->versionText = Label(f.panel, "", {0, -650}, 38, {0.5f, 0.5f, 0.55f, 1}, AnchorPreset::Center, 820);
    return f.root;
}

Node* BuildRating(Node* parent) {
    Frame f = PopupFrame(Tiny::PopupNames::Rating, parent, {900, 680});
    auto* popup = f.root->AddComponent<Tiny::RatePopUp>();
    popup->urlRateAndroid = DialogLinks::FromSettings().store;
    popup->urlRateIOS = popup->urlRateAndroid;
    platform::Text* title =
        Label(f.panel, Localization::Get("RateTitle", "Enjoying the game?"), {0, 220}, 64, kInk);
    title->SetFontStyle(platform::kFontBold);
    Wrapped(f.panel, Localization::Get("RateMessage", "A few stars on the store help us make more songs."),
            {0, 40}, {800, 200}, 44, kInk);
    MakeButton(f.panel, Localization::Get("RateNow", "Rate"), {-210, -220}, {360, 130}, kAccent)
        ->onClick.Add(popup, [popup] { popup->RateTap(); });
    MakeButton(f.panel, Localization::Get("RateLater", "Later"), {210, -220}, {360, 130}, kInk)
        ->onClick.Add(popup, [popup] { popup->LateTap(); });
    return f.root;
}

}  // namespace

void RegisterDialogScenes() {
    platform::Templates::Register(kTemplates[0], BuildConfirm);
    platform::Templates::Register(kTemplates[1], BuildSetting);
    platform::Templates::Register(kTemplates[2], BuildRating);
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
    for (const char* name : kTemplates) platform::Templates::Unregister(name);
    ProfileSync::showConfirm = nullptr;
}
