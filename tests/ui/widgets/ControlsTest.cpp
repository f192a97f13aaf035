// Buttons and text fields: clicks on release, pressed look, typing, ending an edit.
#include <gtest/gtest.h>

#include <functional>

#include "platform/input/InputSystem.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/Image.h"
#include "platform/render/Text.h"
#include "support/ControlsFixture.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/InputField.h"

using namespace platform;

namespace {

// Adds nothing to the base; it gives these tests a suite name of their own and FieldFixture a
// common parent.
struct WidgetFixture : ControlsFixtureBase {};

TEST_F(WidgetFixture, ButtonClicksOnReleaseOverItAndShowsPressedState) {
    // Position {0, 0} lies under window pixel (270, 480), the point pressed below.
    Node* n = AddControl({0, 0});
    Node* label = RenderHarness::AddUi(n, {0, 0}, {300, 120});
    label->AddComponent<Text>()->raycastTarget = true;  // a label on the button passes hits up
    auto* b = n->AddComponent<Button>();
    int clicks = 0;
    b->onClick.Add(this, [&] { ++clicks; });
    h.Frame();

    // Input waits in the window until a frame handles it, so the checks come after h.Frame().
    h.window.Press(270, 480);
    h.Frame();
    EXPECT_TRUE(b->pressed());
    EXPECT_EQ(n->GetComponent<Image>()->tint(), b->pressedColor);
    h.window.Release();
    h.Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(b->pressed());

    // Dragged off before release: no click.
    h.window.Press(270, 480);
    h.window.Move(270, 800);
    h.Frame();
    EXPECT_FALSE(b->pressed());
    h.window.Release();
    h.Frame();
    EXPECT_EQ(clicks, 1);

    // Not interactable, itself or through a group: no click, greyed.
    b->SetInteractable(false);
    h.window.Tap(270, 480);
    h.Frame();
    EXPECT_EQ(n->GetComponent<Image>()->tint(), b->disabledColor);
    b->SetInteractable(true);
    auto* group = n->AddComponent<CanvasGroup>();
    group->interactable = false;
    h.window.Tap(270, 480);
    h.Frame();
    // Still 1 after two refused taps, one while the button was off and one while its group was.
    // The tap below then gives exactly 2, so the refused ones were dropped and not kept for later.
    EXPECT_EQ(clicks, 1);
    group->interactable = true;
    h.window.Tap(270, 480);
    h.Frame();
    EXPECT_EQ(clicks, 2);
}

// An input field with its text and placeholder as children, and a list of what onEndEdit reports.
// The parts are wired before the first frame, so the first update finds them.
struct FieldFixture : WidgetFixture {
    InputField* field = nullptr;
    Text* shown = nullptr;
    Node* placeholder = nullptr;
    std::vector<std::string> ended;

    void SetUp() override {
        WidgetFixture::SetUp();
        Node* n = AddControl({0, 300}, {800, 120});
        Node* textNode = RenderHarness::AddUi(n, {0, 0}, {780, 100});
        shown = textNode->AddComponent<Text>();
        placeholder = RenderHarness::AddUi(n, {0, 0}, {780, 100});
        placeholder->AddComponent<Text>()->SetText("Your name");
        field = n->AddComponent<InputField>();
        field->textComponent = shown;
        field->placeholder = placeholder->GetComponent<Text>();
        field->characterLimit = 8;
        field->onEndEdit.Add(this, [this](const std::string& s) { ended.push_back(s); });
        h.Frame();
    }
    void TapField() {
        // The same canvas position SetUp gave the field, turned into window pixels; the two have
        // to change together.
        const Vec2 p = Px({0, 300});
        h.window.Tap(p.x, p.y);
        h.Frame();
    }
};

TEST_F(FieldFixture, TypesNonAsciiUpToTheLimitAndEndsOnEnter) {
    EXPECT_TRUE(placeholder->activeSelf());
    TapField();
    EXPECT_TRUE(field->isFocused());
    EXPECT_TRUE(h.window.textInputOn());
    EXPECT_FALSE(placeholder->activeSelf());
    // Seven characters but eleven UTF-8 bytes, so a limit counted in bytes would already cut this
    // text.
    h.window.TypeText("Đà Nẵng");
    h.window.TypeText("<b>!");  // seven characters so far: one more fits, the rest is cut
    h.Frame();
    EXPECT_EQ(field->text(), "Đà Nẵng<");
    for (int i = 0; i < 4; ++i) h.window.PressKey(Key::Backspace);  // the fourth takes a 3-byte "ẵ"
    h.Frame();
    EXPECT_EQ(field->text(), "Đà N");
    h.window.TypeText("\n\tx");  // control characters never enter the line
    h.window.PressKey(Key::Enter);
    h.Frame();
    EXPECT_EQ(field->text(), "Đà Nx");
    EXPECT_FALSE(field->isFocused());
    EXPECT_FALSE(h.window.textInputOn());
    EXPECT_EQ(ended, std::vector<std::string>{"Đà Nx"});
    EXPECT_EQ(shown->text(), "Đà Nx");
    // Rich text stays off, or a typed tag would be read as formatting instead of shown.
    EXPECT_FALSE(shown->richText());
}

TEST_F(FieldFixture, TappingElsewhereOrClosingTheKeyboardEndsEditingAndIgnoresLaterTyping) {
    struct Case {
        const char* how;
        std::function<void(HeadlessWindow&)> leave;
    };
    const Case cases[] = {
        {"a tap elsewhere", [](HeadlessWindow& w) { w.Tap(10, 900); }},
        {"the keyboard put away", [](HeadlessWindow& w) { w.CloseKeyboard(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ended.clear();
        TapField();
        // These three steps reach the field in one frame, so it has to handle them in order: ab
        // goes in, leaving ends the edit, and cd finds no focus.
        h.window.TypeText("ab");
        c.leave(h.window);
        h.window.TypeText("cd");
        h.Frame();
        EXPECT_EQ(field->text(), "ab");
        EXPECT_FALSE(field->isFocused());
        EXPECT_FALSE(h.window.textInputOn());
        EXPECT_EQ(ended, std::vector<std::string>{"ab"});
        // Empties the field for the next case, which expects ab and not abab.
        field->SetText("");
        h.Frame();
        EXPECT_TRUE(placeholder->activeSelf());
    }
}

}  // namespace
