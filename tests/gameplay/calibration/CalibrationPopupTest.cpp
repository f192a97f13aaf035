// The calibration as a popup of the game, reached from the settings popup: a simulated player
// taps the pad 30 ms late in both steps, and the offsets are stored.
#include <gtest/gtest.h>

#include <memory>

#include "gameplay/calibration/CalibrationPopup.h"
#include "gameplay/calibration/CalibrationScene.h"
#include "gameplay/calibration/CalibrationStep.h"
#include "gameplay/sound/TapTiming.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Node.h"
#include "platform/core/Time.h"
#include "platform/render/Text.h"
#include "platform/screens/ScreenManager.h"
#include "platform/storage/PlayerPrefs.h"
#include "support/RenderHarness.h"
#include "support/TempDir.h"
#include "ui/PopupController.h"
#include "ui/PopupNames.h"
#include "ui/dialogs/DialogScenes.h"
#include "ui/dialogs/SettingPopup.h"
#include "ui/widgets/Button.h"

using platform::Node;
using platform::PlayerPrefs;

namespace {

// Ties the audio clock to engine time, so beats and simulated taps advance with the frames the
// test runs and not with the wall clock.
double SteadyFromFrames() { return platform::Time::realtimeSinceStartup; }

// Puts the screen manager and the popup controller on one node, below which the tests look up the
// popups. The data directory is declared before the harness, so it is created first and destroyed
// last.
struct CalibrationPopupTest : testing::Test {
    TempDataDir data;
    RenderHarness h{270, 480};
    Node* services = Node::Create("Services");
    Tiny::PopupController* popups = nullptr;

    void SetUp() override {
        h.engine.GetSystem<platform::AudioSystem>().SetSteadySource(&SteadyFromFrames);
        services->AddComponent<platform::ScreenManager>();
        popups = services->AddComponent<Tiny::PopupController>();
        RegisterDialogScenes();
        RegisterCalibrationScene();
    }
    // Undoes the registrations and the clock source from SetUp, so that they do not carry over
    // into later tests.
    void TearDown() override {
        UnregisterDialogScenes();
        UnregisterCalibrationScene();
        h.engine.GetSystem<platform::AudioSystem>().SetSteadySource(nullptr);
    }
    // Takes the player's route through the settings popup, which therefore stays open beneath the
    // calibration. The result is null if no calibration popup appeared.
    Tiny::CalibrationPopup* Open() {
        popups->Popup(Tiny::PopupNames::Setting);
        services->GetComponentInChildren<Tiny::SettingPopup>()->OnCalibrateClicked();
        return services->GetComponentInChildren<Tiny::CalibrationPopup>();
    }
    // Gives up after 3600 frames without reporting a failure, so the caller has to check the phase
    // or its effects.
    void RunUntil(Tiny::CalibrationPopup* popup, Tiny::CalibrationPopup::Phase phase) {
        for (int i = 0; i < 60 * 60 && popup->phase() != phase; ++i) h.Frame();
    }
};

TEST_F(CalibrationPopupTest, SettingsCalibrateMeasuresAndStores) {
    Tiny::CalibrationPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popups->currentPopups().back(), "Calibration");
    EXPECT_EQ(popup->phase(), Tiny::CalibrationPopup::Phase::Ready);
    popup->step->window = &h.window;  // the simulated player taps the window's middle: the pad
    // This lateness is the value both stored offsets should come out at.
    popup->step->simulateMs = 30;
    popup->OnActionClicked();
    EXPECT_EQ(popup->phase(), Tiny::CalibrationPopup::Phase::Sound);
    EXPECT_FALSE(popup->actionBtn->node()->activeSelf()) << "no button while the beats run";
    RunUntil(popup, Tiny::CalibrationPopup::Phase::Finished);
    ASSERT_EQ(popup->phase(), Tiny::CalibrationPopup::Phase::Finished);
    // Reloading makes the checks read what was stored and not just values held in memory.
    PlayerPrefs::Reload();
    // The fallback of -1 lies far outside the tolerance, so a missing key fails the check.
    EXPECT_NEAR(PlayerPrefs::GetFloat(TapTiming::kAudioOffsetKey, -1), 30.0f, 1.0f);
    EXPECT_NEAR(PlayerPrefs::GetFloat(TapTiming::kVisualOffsetKey, -1), 30.0f, 1.0f);
    EXPECT_NE(popup->info->text().find("30"), std::string::npos) << popup->info->text();
    popup->OnActionClicked();  // "Done"
    // Leaves time for the popup to close; only the settings popup should remain.
    h.engine.RunSeconds(0.5f);
    EXPECT_EQ(popups->currentPopups(), std::vector<std::string>{"Setting"});
}

TEST_F(CalibrationPopupTest, TooFewTapsOrClosedHalfWayStoreNothing) {
    Tiny::CalibrationPopup* popup = Open();
    popup->OnActionClicked();  // nobody taps
    RunUntil(popup, Tiny::CalibrationPopup::Phase::Finished);
    EXPECT_EQ(popup->info->text(), "Too few taps on the beat: nothing changed");
    EXPECT_FALSE(PlayerPrefs::HasKey(TapTiming::kAudioOffsetKey));

    // In the finished phase the action button closes the popup, so the next Open has to start
    // again from Ready.
    popup->OnActionClicked();
    h.engine.RunSeconds(0.5f);
    popup = Open();
    EXPECT_EQ(popup->phase(), Tiny::CalibrationPopup::Phase::Ready);
    popup->OnActionClicked();
    h.engine.RunSeconds(1.0f);
    // Closes one second into the run. The popup is still read afterwards, so the test relies on
    // the object outliving its closing, with its phase reset and its step stopped.
    popup->OnClose();
    h.engine.RunSeconds(0.5f);
    EXPECT_EQ(popup->phase(), Tiny::CalibrationPopup::Phase::Ready);
    EXPECT_FALSE(popup->step->running());
    EXPECT_FALSE(PlayerPrefs::HasKey(TapTiming::kAudioOffsetKey));
}

}  // namespace
