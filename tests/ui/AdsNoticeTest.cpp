/*
 * Tests how the ads notice reaches the player: as a Confirm popup when that template is
 * registered, otherwise as a toast. The fixture puts a popup controller and an ads manager on one
 * node, runs a frame and then installs the notice. One test sends an ads event and reads what the
 * popup recorded, while the other calls the installed hook directly.
 */
#include <gtest/gtest.h>

#include <any>

#include "online/ads/AdsManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Templates.h"
#include "ui/ConfirmPopupData.h"
#include "ui/Controller.h"
#include "ui/PopupController.h"
#include "ui/PopupNames.h"
#include "ui/ads/AdsNotice.h"

namespace {

class RecordingConfirm : public Tiny::Controller {
public:
    // Static, because the template creates the popup and the test holds no pointer to it. It
    // outlives each test, so SetUp clears it.
    static inline std::vector<ConfirmPopupData> opened;
    void OnActived(const std::any& data) override {
        if (const auto* d = std::any_cast<ConfirmPopupData>(&data)) opened.push_back(*d);
    }
};

struct AdsNotice : testing::Test {
    platform::Engine engine;
    Tiny::PopupController* popups = nullptr;
    AdsManager* manager = nullptr;

    void SetUp() override {
        RecordingConfirm::opened.clear();
        platform::Node* root = platform::Node::Create("Services");
        popups = root->AddComponent<Tiny::PopupController>();
        manager = root->AddComponent<AdsManager>();
        engine.RunFrames(1);
        InstallAdsNotice();
    }
    void TearDown() override {
        // The hook and the template registry are static and would otherwise leak into the next
        // test.
        AdsManager::OpenNotice = nullptr;
        platform::Templates::Unregister("Popups/Confirm");
    }
};

TEST_F(AdsNotice, NoRewardedAdOpensTheOneButtonConfirmPopup) {
    platform::Templates::Register("Popups/Confirm", [](platform::Node* parent) {
        platform::Node* n = platform::Node::Create("Confirm", parent);
        n->AddComponent<RecordingConfirm>();
        return n;
    });
    manager->HandleOnAdsEvent(ADS_EVENT::REWARDED_ADS_NOT_AVAILABLE,
                              std::make_shared<AdsData>("ShowAdForContinue", "continue"));
    // An assertion that stops the test, since the next line indexes the first element.
    ASSERT_EQ(RecordingConfirm::opened.size(), 1u);
    const ConfirmPopupData& d = RecordingConfirm::opened[0];
    EXPECT_EQ(d.title, "NOTICE");
    EXPECT_EQ(d.message, "Ads not available now!");
    EXPECT_FALSE(d.isConfirm);
    // No callback is attached: the notice only informs and waits for no answer.
    EXPECT_FALSE(d.onConfirmPopUpResponse);
    EXPECT_EQ(popups->currentPopups(), std::vector<std::string>{Tiny::PopupNames::Confirm});
}

// This test registers no template, which is the whole difference from the test above: no popup is
// listed and the toast shows instead.
TEST_F(AdsNotice, WithoutAConfirmPopupTheNoticeIsAToast) {
    AdsManager::OpenNotice("NOTICE", "Ads not available now!");
    EXPECT_TRUE(popups->currentPopups().empty());
    EXPECT_TRUE(popups->toastShowing());
}

}  // namespace
