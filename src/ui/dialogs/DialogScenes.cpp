/*
 * Builds the confirm, settings and rating popups as node trees, registers them as templates and
 * gives the cloud sync a way to ask its questions through the confirm popup. The three share a
 * frame of backdrop and card, whose root also carries the popup's component; a builder fills the
 * card, hands the component the widgets it will change later and connects the taps to its methods.
 * Fixed captions follow the language through LocalizedText, whereas the confirm popup's texts are
 * written anew for each record it is shown with. Registering installs the templates and the sync's
 * hook, and unregistering takes both away.
 */
#include "ui/dialogs/DialogScenes.h"

#include <memory>
#include <string>

#include "content/LocalizedText.h"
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

// The order counts: RegisterDialogScenes picks the names by index, so one inserted in the middle
// would shift those after it onto the wrong builders. Unregistering walks the whole array.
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
    // The backdrop is opaque black; its see-through look comes from the group's alpha of 0.6. Both
    // groups are handed to the zoom below, which is why the card has one too.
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
    // Finds the text below the button's node, so the caption needs no name; a second text in a
    // button would make the result depend on the search order.
    return b->node()->GetComponentInChildren<platform::Text>(true);
}

platform::Text* WrappedLabel(Node* parent, const std::string& text, Vec2 pos, Vec2 box, float size,
                             Color color) {
    platform::Text* t = uikit::Label(parent, text, pos, size, color, AnchorPreset::Center, box.x);
    // Label takes a width alone, so the box's height is set here to give the wrapped lines their
    // area.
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
    // Captions and places are starting values: FillView writes "Yes" and "No" or a lone "Ok" at
    // each showing and moves the confirm button to x = 0 when it stands alone. Here -210 has to
    // agree with kConfirmTwoButtonX; at 360 wide the pair leaves 60 units between them.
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
    // The radius of 43 is half the height of 86, so the ends are round. A knob of 70 set 42 from
    // the centre ends at 77 of the 85 to the edge, which leaves the same 8 units there as above
    // and below it.
    Node* track = uikit::Rect(parent, "Switch", pos, {170, 86});
    uikit::Panel(track, {0.78f, 0.78f, 0.82f, 1}, 43);
    uikit::Panel(uikit::Rect(track, "Knob", {-42, 0}, {70, 70}), Color::white(), 35);
    Node* on = uikit::Rect(track, "On", {0, 0}, {0, 0}, AnchorPreset::StretchAll);
    uikit::Panel(on, uikit::kAccent, 43);
    uikit::Panel(uikit::Rect(on, "Knob", {42, 0}, {70, 70}), Color::white(), 35);
    auto* toggle = track->AddComponent<platform::Toggle>();
    // The toggle switches this node alone; the grey track and its left knob stay in place, covered
    // while the switch is on.
    toggle->graphic = on;
    return toggle;
}

// Returns the label rather than the row, since callers attach the translation to it; RowOf leads
// from there to the row for the widgets on the right.
platform::Text* SettingRow(Node* panel, const char* name, const std::string& text, float y) {
    Node* row = uikit::Rect(panel, name, {0, y}, {780, 110});
    platform::Text* t = uikit::Label(row, text, {20, 0}, 48, uikit::kInk, AnchorPreset::MiddleLeft, 480);
    t->SetAlignment(platform::TextAnchor::MiddleLeft);
    return t;
}

Node* RowOf(platform::Text* label) { return label->node()->parent(); }

// A button whose caption follows the language, with room at both ends for a long word to shrink.
platform::Button* TextButton(Node* parent, const char* text, Vec2 pos, Vec2 size, Color color) {
    platform::Button* b = uikit::MakeButton(parent, text, pos, size, color);
    // Subtracting keeps the rest of the caption's layout: a centred caption gains 24 free units at
    // each end, whatever the button's size.
    ButtonCaption(b)->node()->GetComponent<platform::RectTransform>()->sizeDelta.x -= 48;
    return b;
}

Node* BuildSetting(Node* parent) {
    DialogFrame f = PopupFrame(Tiny::PopupNames::Setting, parent, {900, 1440});
    auto* popup = f.root->AddComponent<Tiny::SettingPopup>();
    platform::Text* title =
        uikit::Label(f.panel, "Settings", {0, 620}, 70, uikit::kInk, AnchorPreset::Center, 820);
    title->SetFontStyle(platform::kFontBold);
    LocalizedText::Attach(title, "settings.title");

    // Rows are 110 high and 130 apart (460, 330, 200), so 20 units separate them; a further row
    // means moving the buttons below.
    platform::Text* sound = SettingRow(f.panel, "SoundRow", "Sound", 460);
    LocalizedText::Attach(sound, "settings.sound");
    popup->soundToggle = SettingSwitch(RowOf(sound), {300, 0});
    popup->soundToggle->onValueChanged.Add(popup, [popup](bool v) { popup->OnToggleSoundClicked(v); });
    platform::Text* music = SettingRow(f.panel, "MusicRow", "Music", 330);
    LocalizedText::Attach(music, "settings.music");
    popup->musicToggle = SettingSwitch(RowOf(music), {300, 0});
    popup->musicToggle->onValueChanged.Add(popup, [popup](bool v) { popup->OnToggleMusicClicked(v); });

    platform::Text* language = SettingRow(f.panel, "LanguageRow", "Language", 200);
    LocalizedText::Attach(language, "settings.language");
    popup->languageRow = RowOf(language);
    Node* value = uikit::Rect(popup->languageRow, "Value", {0, 0}, {300, 100}, AnchorPreset::MiddleRight);
    uikit::Panel(value, {0.92f, 0.92f, 0.95f, 1}, 30);
    value->AddComponent<platform::Button>()->onClick.Add(popup, [popup] { popup->OnLanguageClicked(); });
    popup->languageText = uikit::Label(value, "", {0, 0}, 42, uikit::kAccent, AnchorPreset::Center, 270);
    popup->languageText->SetShrinkToFit(true);

    platform::Button* calibrate = TextButton(f.panel, "Calibrate", {0, 40}, {720, 120}, uikit::kAccent);
    LocalizedText::Attach(ButtonCaption(calibrate), "settings.calibrate");
    calibrate->onClick.Add(popup, [popup] { popup->OnCalibrateClicked(); });
    platform::Button* privacy = TextButton(f.panel, "Privacy policy", {0, -110}, {720, 120}, uikit::kInk);
    LocalizedText::Attach(ButtonCaption(privacy), "settings.privacy");
    privacy->onClick.Add(popup, [popup] { popup->OnPrivacyClicked(); });
    platform::Button* terms = TextButton(f.panel, "Terms of use", {0, -250}, {720, 120}, uikit::kInk);
    LocalizedText::Attach(ButtonCaption(terms), "settings.terms");
    terms->onClick.Add(popup, [popup] { popup->OnTermClicked(); });
    platform::Button* rate = TextButton(f.panel, "Rate the game", {0, -390}, {720, 120}, uikit::kInk);
    LocalizedText::Attach(ButtonCaption(rate), "settings.rate");
    rate->onClick.Add(popup, [popup] { popup->OnRateClicked(); });
    platform::Button* close = TextButton(f.panel, "Close", {0, -540}, {360, 110}, uikit::kWarn);
    LocalizedText::Attach(ButtonCaption(close), "button.close");
    close->onClick.Add(popup, [popup] { popup->OnClose(); });
    popup->versionText =
        uikit::Label(f.panel, "", {0, -650}, 38, {0.5f, 0.5f, 0.55f, 1}, AnchorPreset::Center, 820);
    return f.root;
}

Node* BuildRating(Node* parent) {
    DialogFrame f = PopupFrame(Tiny::PopupNames::Rating, parent, {900, 680});
    auto* popup = f.root->AddComponent<Tiny::RatePopUp>();
    // Read when the popup is built, so an override in the environment applies to popups created
    // after it is set; both platforms get the one store address.
    popup->urlRateAndroid = DialogLinks::FromSettings().store;
    popup->urlRateIOS = popup->urlRateAndroid;
    platform::Text* title = uikit::Label(f.panel, "Enjoying the game?", {0, 220}, 64, uikit::kInk);
    title->SetFontStyle(platform::kFontBold);
    LocalizedText::Attach(title, "rate.title");
    LocalizedText::Attach(WrappedLabel(f.panel, "Give us five stars!", {0, 40}, {800, 200}, 44, uikit::kInk),
                          "rate.message");
    platform::Button* now = TextButton(f.panel, "Rate now", {-210, -220}, {360, 130}, uikit::kAccent);
    LocalizedText::Attach(ButtonCaption(now), "rate.now");
    now->onClick.Add(popup, [popup] { popup->RateTap(); });
    platform::Button* later = TextButton(f.panel, "Later", {210, -220}, {360, 130}, uikit::kInk);
    LocalizedText::Attach(ButtonCaption(later), "rate.later");
    later->onClick.Add(popup, [popup] { popup->LateTap(); });
    return f.root;
}

}  // namespace

void RegisterDialogScenes() {
    platform::Templates::Register(kDialogTemplates[0], BuildConfirm);
    platform::Templates::Register(kDialogTemplates[1], BuildSetting);
    platform::Templates::Register(kDialogTemplates[2], BuildRating);
    ProfileSync::showConfirm = [](const std::string& title, const std::string& message,
                                  std::function<void(bool)> onConfirmPopUpResponse, bool isConfirm) {
        // Looked up at each question rather than captured, so the hook can be installed before the
        // controller exists and does not hold on to an old one.
        Tiny::PopupController* popups = Tiny::PopupController::instance;
        if (!popups) {
            if (onConfirmPopUpResponse) onConfirmPopUpResponse(false);  // no way to ask: declined
            return;
        }
        // A plain record is enough: ConfirmPopup copies it into a shared one of its own.
        popups->Popup(Tiny::PopupNames::Confirm,
                      ConfirmPopupData(title, message, std::move(onConfirmPopUpResponse), isConfirm));
    };
}

void UnregisterDialogScenes() {
    for (const char* name : kDialogTemplates) platform::Templates::Unregister(name);
    // Cleared with the templates, because a question asked later would need the confirm template
    // that has just been taken away.
    ProfileSync::showConfirm = nullptr;
}
