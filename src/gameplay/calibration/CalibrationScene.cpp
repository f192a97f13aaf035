/*
 * Builds the calibration popup in code and registers that builder under a template name. The
 * builder puts the popup and its step on one root node, then wires them together: the step drives
 * the marker's opacity and plays the click through its voices, while both buttons call the popup.
 * Building starts nothing, as the step stays idle until its Begin() runs.
 */
#include "gameplay/calibration/CalibrationScene.h"

#include "content/LocalizedText.h"
#include "gameplay/calibration/CalibrationPopup.h"
#include "gameplay/calibration/CalibrationStep.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Node.h"
#include "platform/core/Templates.h"
#include "platform/render/Image.h"
#include "platform/render/Text.h"
#include "ui/dialogs/DialogNames.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/UiKit.h"

using platform::AnchorPreset;
using platform::Color;
using platform::Node;

namespace {
constexpr const char* kCalibrationTemplate = "Popups/Calibration";

// A dark pad that takes every tap, the marker in the middle, the words above and the buttons below.
Node* BuildCalibration(Node* parent) {
    Node* root =
        uikit::Rect(parent, Tiny::DialogNames::Calibration, {0, 0}, {0, 0}, AnchorPreset::StretchAll);
    uikit::Panel(uikit::Rect(root, "Pad", {0, 0}, {0, 0}, AnchorPreset::StretchAll), uikit::kInk);
    auto* popup = root->AddComponent<Tiny::CalibrationPopup>();
    popup->doAnimation = false;
    popup->step = root->AddComponent<CalibrationStep>();
    popup->marker = uikit::Panel(uikit::Rect(root, "Marker", {0, 80}, {320, 320}), Color::white(), 160);
    // The marker lies over the pad, so it must stay out of hit testing or taps on it would not
    // reach the pad; the same goes for the label below.
    popup->marker->raycastTarget = false;
    popup->step->onFlash = [marker = popup->marker](float alpha) { marker->SetAlpha(alpha); };
    auto clip = MakeClickClip();
    // The loop variable refers to the step's own pointers, so assigning it fills the array. Left
    // null, a voice is skipped by the step and its beats stay silent.
    for (auto*& voice : popup->step->voices) {
        voice = Node::Create("Click", root)->AddComponent<platform::AudioSource>();
        voice->SetClip(clip);
    }
    popup->info = uikit::Label(root, "", {0, 620}, 52, Color::white(), AnchorPreset::Center, 940);
    // Wrapped text needs height as well as width, so the box gets both here.
    popup->info->node()->GetComponent<platform::RectTransform>()->sizeDelta = {940, 240};
    popup->info->SetWrap(true);
    popup->info->raycastTarget = false;
    popup->actionBtn = uikit::MakeButton(root, "Start", {0, -560}, {480, 140}, uikit::kAccent);
    popup->actionTxt = popup->actionBtn->node()->GetComponentInChildren<platform::Text>(true);
    popup->actionBtn->onClick.Add(popup, [popup] { popup->OnActionClicked(); });
    platform::Button* close = uikit::MakeButton(root, "Close", {0, -740}, {360, 110}, uikit::kWarn);
    LocalizedText::Attach(close->node()->GetComponentInChildren<platform::Text>(true), "button.close");
    close->onClick.Add(popup, [popup] { popup->OnClose(); });
    return root;
}

}  // namespace

void RegisterCalibrationScene() { platform::Templates::Register(kCalibrationTemplate, BuildCalibration); }
void UnregisterCalibrationScene() { platform::Templates::Unregister(kCalibrationTemplate); }
