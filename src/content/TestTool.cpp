/*
 * Builds the test panel from nodes in code and ties its two switches to the flags that IsRemoveAds
 * and IsDevMode answer from. Awake claims the static Instance, Start connects the switches, and
 * Open and Close act on the panel holding that claim. The component sits on a holder node above
 * the visible panel, so it can wake and connect its handlers while the panel itself is hidden.
 */
#include "content/TestTool.h"

#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/input/Toggle.h"
#include "platform/render/Image.h"
#include "platform/render/RectTransform.h"
#include "platform/render/Text.h"
#include "platform/screens/ScreenManager.h"
#include "ui/widgets/Button.h"

void TestTool::Awake() {
    // The first panel keeps the claim; a later one stays unconnected, since Start checks Instance
    // too.
    if (Instance && Instance != this) {
        platform::Log::Warning("TestTool: there should be only one test panel");
        return;
    }
    Instance = this;
}

void TestTool::OnDestroy() {
    // A duplicate being destroyed must not clear the claim of the panel in use.
    if (Instance == this) Instance = nullptr;
}

void TestTool::Start() {
    if (Instance != this) return;
    // The switches show the flags the scene started with, and write them back when flipped.
    if (removeAdToggle) {
        removeAdToggle->SetIsOn(removeAd, false);
        // Added after the starting value is set, so showing that value does not run the handler.
        removeAdToggle->onValueChanged.Add(this, [this](bool) { ToggleRemoveAds(); });
    }
    if (devModeToggle) {
        devModeToggle->SetIsOn(devMode, false);
        devModeToggle->onValueChanged.Add(this, [this](bool) { ToggleDevMode(); });
    }
}

void TestTool::Open() {
    if (!Instance) return;
    if (Instance->root) Instance->root->SetActive(true);
    activeTest = true;
}

void TestTool::Close() {
    if (Instance) Instance->OnClose();
}

void TestTool::OnClose() {
    if (root) root->SetActive(false);
}

void TestTool::ToggleRemoveAds() {
    // Copies the switch's state instead of inverting the flag, so a repeated call cannot put the
    // two out of step.
    if (removeAdToggle) removeAd = removeAdToggle->isOn();
}

void TestTool::ToggleDevMode() {
    if (devModeToggle) devMode = devModeToggle->isOn();
}

// Dev mode includes ad removal: devMode true with removeAd false still gives true. Flags set by
// the scene have no effect until Open has set activeTest.
bool TestTool::IsRemoveAds() { return activeTest && Instance && (Instance->devMode || Instance->removeAd); }

bool TestTool::IsDevMode() { return activeTest && Instance && Instance->devMode; }

namespace {

platform::Node* Ui(platform::Node* parent, const char* name, platform::Vec2 pos, platform::Vec2 size) {
    platform::Node* n = platform::Node::Create(name, parent);
    auto* rt = n->AddComponent<platform::RectTransform>();
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return n;
}

platform::Text* Label(platform::Node* parent, const char* text, platform::Vec2 pos, platform::Vec2 size) {
    auto* t = Ui(parent, "Label", pos, size)->AddComponent<platform::Text>();
    t->SetText(text);
    t->SetFontSize(56);
    t->SetAlignment(platform::TextAnchor::MiddleLeft);
    return t;
}

// With centred pivots the label covers x -380 to 180 and the box 240 to 360, which leaves a gap of
// 60 inside the 800 wide row. The toggle sits on the grey box and takes the green mark as its
// graphic.
platform::Toggle* Switch(platform::Node* parent, const char* text, float y) {
    platform::Node* row = Ui(parent, text, {0, y}, {800, 140});
    Label(row, text, {-100, 0}, {560, 120});
    platform::Node* box = Ui(row, "Switch", {300, 0}, {120, 120});
    box->AddComponent<platform::Image>()->SetColor({0.85f, 0.85f, 0.85f, 1});
    platform::Node* mark = Ui(box, "On", {0, 0}, {80, 80});
    mark->AddComponent<platform::Image>()->SetColor({0.15f, 0.7f, 0.3f, 1});
    auto* toggle = box->AddComponent<platform::Toggle>();
    toggle->graphic = mark;
    return toggle;
}

}  // namespace

TestTool* TestTool::CreatePanel(platform::Node* parent) {
    platform::Node* holder = platform::Node::Create("TestTool", parent);
    holder->SetActive(false);  // wakes once its fields are set
    auto* rt = holder->AddComponent<platform::RectTransform>();
    rt->SetAnchorPreset(platform::AnchorPreset::StretchAll);
    auto* tool = holder->AddComponent<TestTool>();

    // Lower than it is high, so the first rows stand where they stood before the audio test button.
    platform::Node* panel = Ui(holder, "Panel", {0, -100}, {900, 900});
    panel->AddComponent<platform::Image>()->SetColor({0.1f, 0.1f, 0.14f, 0.95f});
    Label(panel, "Test panel", {0, 350}, {800, 100})->SetAlignment(platform::TextAnchor::MiddleCenter);
    tool->removeAdToggle = Switch(panel, "Remove ads", 190);
    tool->devModeToggle = Switch(panel, "Dev mode", 30);
    platform::Node* audio = Ui(panel, "AudioTest", {0, -330}, {560, 120});
    audio->AddComponent<platform::Image>()->SetColor({0.49f, 0.36f, 1.0f, 1});
    Label(audio, "Audio test", {0, 0}, {540, 110})->SetAlignment(platform::TextAnchor::MiddleCenter);
    audio->AddComponent<platform::Button>()->onClick.Add(tool, [tool] {
        // The panel is hidden first, so it does not stay open over the audio screen.
        tool->OnClose();
        // The developers' audio screen, registered with the game's screens.
        if (auto* screens = platform::ScreenManager::Instance()) screens->Screen(AUDIO_TEST_SCREEN);
    });
    // Stands above the audio button despite being made after it: this one covers y -210 to -90,
    // that one -390 to -270, both inside the panel's lower edge at -450.
    platform::Node* close = Ui(panel, "Close", {0, -150}, {360, 120});
    close->AddComponent<platform::Image>()->SetColor({0.8f, 0.25f, 0.25f, 1});
    Label(close, "Close", {0, 0}, {340, 110})->SetAlignment(platform::TextAnchor::MiddleCenter);
    close->AddComponent<platform::Button>()->onClick.Add(tool, [tool] { tool->OnClose(); });

    tool->root = panel;
    // Hidden before the holder is activated, so the panel does not show until Open.
    panel->SetActive(false);
    // Waking must come last: Start skips a switch whose pointer is still null, which would leave
    // it without a handler.
    holder->SetActive(true);
    return tool;
}
