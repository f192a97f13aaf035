// Two screens and a popup drawn by the headless renderer: the song list, halfway through the fade to
// the result screen, and the result screen under the settings popup with a toast. Set
// TILES_SCREENSHOT_DIR to keep the frames as PNG files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/core/Templates.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/Image.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Text.h"
#include "platform/screens/Scenes.h"
#include "platform/screens/ScreenManager.h"
#include "support/RenderHarness.h"
#include "ui/Controller.h"
#include "ui/PopupController.h"
#include "ui/PopupNames.h"
#include "ui/SceneConstant.h"
#include "ui/ScreenTransition.h"
#include "ui/ZoomAnimation.h"

using namespace platform;

namespace {

constexpr Color kTeal{0.1f, 0.55f, 0.6f, 1};
constexpr Color kOrange{0.95f, 0.55f, 0.15f, 1};

// The box is 900 wide and one and a half times the font size high, so a 90-point title gets 135.
// Positions count from the parent's top centre, with negative y going down.
Node* Label(Node* parent, const std::string& text, Vec2 pos, float size, Color color) {
    Node* n = RenderHarness::AddUi(parent, pos, {900, size * 1.5f}, AnchorPreset::TopCenter);
    auto* t = n->AddComponent<Text>();
    t->SetText(text);
    t->SetFontSize(size);
    t->SetAlignment(TextAnchor::MiddleCenter);
    t->SetColor(color);
    return n;
}

// A screen: its own canvas, a coloured backdrop, a title and a few rows.
Templates::Builder ScreenScene(const std::string& title, Color backdrop, int rows) {
    // Captures by value because the builder runs when the scene is loaded, long after the title
    // passed to ScreenScene may be gone.
    return [=](Node* parent) {
        Node* root = Node::Create(title, parent);
        root->AddComponent<Canvas>();
        root->AddComponent<ScreenController>();
        Node* bg = RenderHarness::AddUi(root, {0, 0}, {0, 0}, AnchorPreset::StretchAll);
        bg->AddComponent<Image>()->SetColor(backdrop);
        Label(root, "<b>" + title + "</b>", {0, -160}, 90, Color::white());
        // Rows are 220 high and start 260 apart, which leaves gaps of 40. Four rows sit at y -420,
        // -680, -940 and -1200.
        for (int i = 0; i < rows; ++i) {
            Node* row =
                RenderHarness::AddUi(root, {0, -420.0f - i * 260}, {920, 220}, AnchorPreset::TopCenter);
            auto* img = row->AddComponent<Image>();
            img->SetColor({1, 1, 1, 0.85f});
            img->cornerRadius = 30;
            Label(row, "Song " + std::to_string(i + 1), {0, -55}, 60, {0.15f, 0.15f, 0.2f, 1});
        }
        return root;
    };
}

Node* SettingsPopup(Node* parent) {
    Node* root = Node::Create("Setting", parent);
    root->AddComponent<RectTransform>()->SetAnchorPreset(AnchorPreset::StretchAll);
    Node* bg = RenderHarness::AddUi(root, {0, 0}, {0, 0}, AnchorPreset::StretchAll);
    // The image itself is opaque black; the dimming comes from the group's opacity of 0.6, which
    // lets 0.4 of the screen behind show through. The zoom animation drives that same group.
    bg->AddComponent<Image>()->SetColor({0, 0, 0, 1});
    auto* bgGroup = bg->AddComponent<CanvasGroup>();
    bgGroup->SetAlpha(0.6f);
    Node* panel = RenderHarness::AddUi(root, {0, 0}, {860, 700});
    auto* img = panel->AddComponent<Image>();
    img->SetColor(Color::white());
    img->cornerRadius = 40;
    auto* panelGroup = panel->AddComponent<CanvasGroup>();
    Label(panel, "<b>Settings</b>", {0, -80}, 70, {0.15f, 0.15f, 0.2f, 1});
    Label(panel, "Sound: on", {0, -300}, 56, {0.3f, 0.3f, 0.35f, 1});
    root->AddComponent<Tiny::Controller>();
    auto* zoom = root->AddComponent<Tiny::ZoomAnimation>();
    zoom->Background = bgGroup;
    zoom->Panel = panelGroup;
    return root;
}

struct ScreenFlowPicture : testing::Test {
    RenderHarness h;
    ScreenManager* manager = nullptr;
    ScreenTransition* transition = nullptr;
    Tiny::PopupController* popups = nullptr;

    void SetUp() override {
        Scenes::Register(SceneConstant::Songlist, ScreenScene("Songlist", kTeal, 4));
        Scenes::Register(SceneConstant::Result, ScreenScene("Result", kOrange, 1));
        Templates::Register("Popups/Setting", SettingsPopup);
        manager = Node::Create("ScreenManager")->AddComponent<ScreenManager>();
        transition = Node::Create("ScreenTransition")->AddComponent<ScreenTransition>();
        popups = Node::Create("PopupController")->AddComponent<Tiny::PopupController>();
    }
    void TearDown() override {
        // Registrations are made by name outside the fixture, so each one from SetUp is undone
        // here.
        Scenes::Unregister(SceneConstant::Songlist);
        Scenes::Unregister(SceneConstant::Result);
        Templates::Unregister("Popups/Setting");
    }
    // Does nothing when the variable is unset, so the pixel checks run the same with or without
    // saved frames. A failed save is reported, but the assertion returns only from this helper and
    // the test goes on.
    void Keep(const char* name) {
        if (const char* dir = std::getenv("TILES_SCREENSHOT_DIR")) {
            ASSERT_TRUE(platform::SaveFramePng(h.window.device(), std::string(dir) + "/" + name));
        }
    }
    // A point on the backdrop, clear of the title and the rows.
    Color Backdrop() const { return h.Pixel(20, 940); }
};

TEST_F(ScreenFlowPicture, SongListFadeToResultAndSettingsPopup) {
    transition->ChangeScreen(SceneConstant::Songlist, false);
    // The plain change is immediate, but a frame has to be drawn before its pixels can be read.
    h.Frame();
    EXPECT_TRUE(Near(Backdrop(), kTeal)) << Describe(Backdrop());
    Keep("1-songlist.png");

    transition->ChangeScreen(SceneConstant::Result, true);
    // Halfway through, out-quad gives 1 - (1 - 0.5) * (1 - 0.5) = 0.75.
    h.engine.RunFrames(6);  // 0.1 s of 0.2: the overlay is at 0.75 with the default out-quad ease
    const float a = transition->transitionGroup->alpha();
    EXPECT_NEAR(a, 0.75f, 0.01f);
    // A black overlay leaves 1 - a of the colour beneath. At 0.75, teal becomes about 0.025, 0.14,
    // 0.15, which also shows that the old screen is still the one drawn before the overlay turns
    // opaque.
    const Color dimmed{kTeal.r * (1 - a), kTeal.g * (1 - a), kTeal.b * (1 - a), 1};
    EXPECT_TRUE(Near(Backdrop(), dimmed, 0.03f)) << Describe(Backdrop());
    Keep("2-mid-fade.png");

    // 0.1 s of fading in and 0.2 s of fading out remain, so half a second is enough for the
    // overlay to be gone.
    h.engine.RunSeconds(0.5f);
    EXPECT_TRUE(Near(Backdrop(), kOrange)) << Describe(Backdrop());
    popups->Popup(Tiny::PopupNames::Setting);
    popups->Toast("Progress saved");
    // Long enough for the zoom to finish and short enough for the toast, which lasts 1.3 s, to be
    // in the saved picture.
    h.engine.RunSeconds(0.4f);
    // The popup's background at 0.6 leaves 0.4 of the orange: 0.38, 0.22, 0.06.
    const Color behind{kOrange.r * 0.4f, kOrange.g * 0.4f, kOrange.b * 0.4f, 1};
    EXPECT_TRUE(Near(Backdrop(), behind, 0.03f)) << Describe(Backdrop());
    // This point lies on the panel, away from its text. Pure white means that the panel is drawn
    // at full opacity and above the darkened background.
    EXPECT_TRUE(Near(h.Pixel(100, 480), Color::white())) << Describe(h.Pixel(100, 480));
    Keep("3-popup.png");
}

}  // namespace
