#pragma once
// The screen "Result" after every finished run: the song, the score counting up, the stars or
// crowns, whether the score is a new best, the diamonds earned and how the taps were timed. Filling
// it applies the run to the profile, once. Offers replay, the way home and diamonds for an ad.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Tween.h"
#include "platform/screens/ScreenController.h"
#include "session/SessionGameData.h"

enum class ADS_EVENT : int32_t;
struct AdsData;
class StarCrownLayout;
class VisualState;

namespace platform {
class Node;
class Text;
}  // namespace platform

class ResultScreen : public platform::ScreenController {
public:
    static constexpr const char* AD_REWARD_DIAMOND = "AdRewardDiamond";
    static constexpr const char* INTERTITIAL_SHOW_RESULT_SCREEN = "Interstitial_Show_ResultScreen";

    StarCrownLayout* starBar = nullptr;
    platform::Text* scoreUI = nullptr;
    platform::Text* songNameUI = nullptr;
    platform::Text* tileUI = nullptr;
    platform::Text* diamondUI = nullptr;
    VisualState* newBest = nullptr;
    platform::Node* replay = nullptr;
    platform::Text* bestText = nullptr;
    platform::Text* doubleDiamondText = nullptr;
    platform::Text* tapTimingUI = nullptr;
    SessionGameData sessionData;  // the run shown, copied when the screen is filled
    bool hasRun = false;

    // The screen with its widgets under `parent`.
    static platform::Node* Build(platform::Node* parent);

    void OnShow() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnKeyBack() override;

    void UpdateState();
    void GoHome();
    void Replay();
    void AdRewardDiamond();
    void AdRewardLife() {}

    // The diamonds the ad offer gives for this run.
    int32_t AdDiamonds() const;

private:
    void ShowInterstitialIfDue();
    static std::string BestWords(bool isNewBest);
    void OnAdsEvent(ADS_EVENT adsEvent, const std::shared_ptr<AdsData>& data);

    bool leaving_ = false;  // home or replay was tapped: later taps do nothing
    platform::TweenHandle countUp_;
};
