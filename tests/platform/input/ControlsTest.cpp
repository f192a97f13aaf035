/*
 * Taps three grouped toggles through the window and checks their state, their graphics and a
 * shared log of value changes, running a frame after the taps before looking at the result.
 */
#include <gtest/gtest.h>

#include "platform/input/InputSystem.h"
#include "platform/input/Toggle.h"
#include "platform/input/ToggleGroup.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/Image.h"
#include "platform/render/Text.h"
#include "support/ControlsFixture.h"

using namespace platform;

namespace {

struct ControlsFixture : ControlsFixtureBase {};

TEST_F(ControlsFixture, TogglesInAGroupActLikeTabs) {
    Node* g = RenderHarness::AddUi(canvas->node(), {0, 0}, {1080, 200});
    auto* group = g->AddComponent<ToggleGroup>();
    std::vector<Toggle*> tabs;
    std::vector<std::string> changes;
    for (int i = 0; i < 3; ++i) {
        // Centres land at x = -360, 0 and 360, so the taps below at 0 and 360 hit tabs 1 and 2.
        Node* t = AddControl({-360.0f + i * 360, 0});
        Node* mark = RenderHarness::AddUi(t, {0, 0}, {50, 50});
        auto* toggle = t->AddComponent<Toggle>();
        toggle->graphic = mark;
        toggle->SetGroup(group);
        toggle->onValueChanged.Add(
            this, [&changes, i](bool on) { changes.push_back(std::to_string(i) + (on ? "+" : "-")); });
        tabs.push_back(toggle);
    }
    tabs[0]->SetIsOn(true);
    // Drops whatever the setup logged, so the log below holds only what the tap caused.
    changes.clear();
    h.Frame();
    EXPECT_FALSE(tabs[1]->graphic->activeSelf());

    const Vec2 second = Px({0, 0});
    h.window.Tap(second.x, second.y);
    h.Frame();
    // Order matters here: the old tab reports off before the new one reports on.
    EXPECT_EQ(changes, (std::vector<std::string>{"0-", "1+"}));
    EXPECT_EQ(group->ActiveToggle(), tabs[1]);
    EXPECT_TRUE(tabs[1]->graphic->activeSelf());
    EXPECT_FALSE(tabs[0]->graphic->activeSelf());

    // Tapping the tab that is on keeps it on.
    h.window.Tap(second.x, second.y);
    h.Frame();
    EXPECT_TRUE(tabs[1]->isOn());
    group->allowSwitchOff = true;
    h.window.Tap(second.x, second.y);
    h.Frame();
    EXPECT_FALSE(group->AnyTogglesOn());

    // Outside a group a toggle flips.
    tabs[2]->SetGroup(nullptr);
    const Vec2 third = Px({360, 0});
    h.window.Tap(third.x, third.y);
    // Both taps fall in one frame: on, then off again. The last entry was tab 1's before, so "2-"
    // shows that tab 2 really changed.
    h.window.Tap(third.x, third.y);
    h.Frame();
    EXPECT_FALSE(tabs[2]->isOn());
    EXPECT_EQ(changes.back(), "2-");
}

}  // namespace
