/*
 * Drives the test panel through its static calls, through the unlock button and through taps on
 * the rendered frame. The panel's two switches count only while activeTest is set, which Open does
 * and Close leaves alone. That flag and the tap counter are static and outlive a test, so the
 * fixture resets both before it creates a panel. The last test needs to begin with no panel at all
 * and does not use the fixture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "content/TestButton.h"
#include "content/TestTool.h"
#include "platform/core/Node.h"
#include "platform/input/Toggle.h"
#include "platform/render/ImageCodec.h"
#include "support/RenderHarness.h"

using namespace platform;

namespace {

// A fresh run: the panel's switches are process-wide and never reset by the game itself.
struct TestPanelFixture : testing::Test {
    RenderHarness h;
    TestTool* tool = nullptr;
    void SetUp() override {
        TestButton::counter = 0;
        TestTool::activeTest = false;
        tool = TestTool::CreatePanel(h.AddCanvas()->node());
        h.Frame();
    }
    // Canvas scale 0.5: a point at canvas (x, y) from the centre is pixel (270 + x/2, 480 - y/2).
    void TapCanvas(float x, float y) {
        // Canvas y runs up and pixel y runs down, hence the minus: canvas (300, -70) is pixel
        // (420, 515).
        h.window.Tap(270 + x / 2, 480 - y / 2);
        h.Frame();
    }
};

// Dev mode implies removed ads: the third row sets devMode alone and expects both answers to be
// true.
TEST_F(TestPanelFixture, SwitchesCountOnlyOnceThePanelHasBeenOpened) {
    struct Case {
        bool removeAd, devMode;
        bool isRemoveAds, isDevMode;
    } cases[] = {{false, false, false, false},
                 {true, false, true, false},
                 {false, true, true, true},
                 {true, true, true, true}};
    for (const Case& c : cases) {
        tool->removeAd = c.removeAd;
        tool->devMode = c.devMode;
        // Needed in each round, as the Open of the round before left the flag set.
        TestTool::activeTest = false;
        EXPECT_FALSE(TestTool::IsRemoveAds());
        EXPECT_FALSE(TestTool::IsDevMode());
        TestTool::Open();
        TestTool::Close();
        EXPECT_EQ(TestTool::IsRemoveAds(), c.isRemoveAds);
        EXPECT_EQ(TestTool::IsDevMode(), c.isDevMode);
    }
}

// The tap that opens is the one after the count: with a count of 5, taps 1 to 5 do nothing and tap
// 6 opens. The counter is not reset by opening, so one further tap is enough after a close.
TEST_F(TestPanelFixture, TheUnlockCountOfTapsOpensItAndEveryTapAfter) {
    TestButton* button = h.AddCanvas()->node()->AddComponent<TestButton>();
    for (int i = 0; i < TestButton::unlockCount(); ++i) button->OnClick();
    EXPECT_FALSE(tool->root->activeSelf());
    EXPECT_FALSE(TestTool::activeTest);
    button->OnClick();
    EXPECT_TRUE(tool->root->activeSelf());
    EXPECT_TRUE(TestTool::activeTest);
    TestTool::Close();
    EXPECT_FALSE(tool->root->activeSelf());
    EXPECT_TRUE(TestTool::activeTest);  // stays for the run
    button->OnClick();
    EXPECT_TRUE(tool->root->activeSelf());
    EXPECT_EQ(TestButton::counter, TestButton::unlockCount() + 2);
}

TEST_F(TestPanelFixture, TappingTheDevModeSwitchThenCloseLeavesDevModeOn) {
    TestTool::Open();
    h.Frame();
    EXPECT_FALSE(tool->devModeToggle->isOn());
    TapCanvas(300, -70);  // the dev-mode switch
    EXPECT_TRUE(tool->devMode);
    EXPECT_FALSE(tool->removeAd);
    // The switch shows its mark (green) only when on.
    EXPECT_TRUE(Near(h.Pixel(270 + 150, 480 + 35), {0.15f, 0.7f, 0.3f, 1})) << Describe(h.Pixel(420, 515));
    // Canvas (300, 90) must stay light grey, so the tap has marked the dev-mode switch and nothing
    // here.
    EXPECT_TRUE(Near(h.Pixel(270 + 150, 480 - 45), {0.85f, 0.85f, 0.85f, 1})) << Describe(h.Pixel(420, 435));
    if (const char* dir = std::getenv("TILES_SCREENSHOT_DIR")) {
        ASSERT_TRUE(SaveFramePng(h.window.device(), std::string(dir) + "/test-panel.png"));
    }
    TapCanvas(0, -250);  // close
    EXPECT_FALSE(tool->root->activeSelf());
    EXPECT_TRUE(TestTool::IsDevMode());
    EXPECT_TRUE(TestTool::IsRemoveAds());
}

TEST(TestPanel, AbsentOrDuplicatePanelsReadAsOffOrStayIdle) {
    // Set first, so that the false answers below come from the absent panel and not from the flag.
    TestTool::activeTest = true;
    ASSERT_EQ(TestTool::Instance, nullptr);
    EXPECT_FALSE(TestTool::IsDevMode());
    EXPECT_FALSE(TestTool::IsRemoveAds());
    TestTool::Open();  // nothing to open: harmless

    Engine engine;
    auto* first = Node::Create("A")->AddComponent<TestTool>();
    auto* second = Node::Create("B")->AddComponent<TestTool>();
    EXPECT_EQ(TestTool::Instance, first);
    // The first panel stays the instance, so a switch set on the second has no effect on the
    // answers.
    second->devMode = true;
    EXPECT_FALSE(TestTool::IsDevMode());
    // Destroying the duplicate must leave Instance alone; destroying its owner clears it.
    DestroyImmediate(second->node());
    EXPECT_EQ(TestTool::Instance, first);
    DestroyImmediate(first->node());
    EXPECT_EQ(TestTool::Instance, nullptr);
    TestTool::activeTest = false;
}

}  // namespace
