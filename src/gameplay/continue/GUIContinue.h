#pragma once
// The continue screen of the play screen: after a miss, a five-second ring during which the player
// may go on by watching a rewarded ad or paying diamonds (2 more each time), skip, or let the run
// end. Each tap on the background takes a second off. When a free-revive item is offered for the
// miss, the screen waits until that offer times out and then shows at once.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Event.h"
#include "platform/core/Tween.h"

enum class ADS_EVENT : int32_t;
struct AdsData;

namespace platform {
class Image;
class Node;
class Text;
}  // namespace platform

class GUIContinue : public platform::Component {
public:
    static constexpr const char* SHOW_AD_FOR_CONTINUE = "ShowAdForContinue";
    // Declared for listeners; nothing raises it.
    static inline platform::Event<bool> OnGameContinue;

    platform::Node* canvasContinue = nullptr;
    platform::Image* imageFill = nullptr;
    platform::Node* diamondGroup = nullptr;
    platform::Node* skipBtn = nullptr;
    platform::Text* textDiamond = nullptr;
    platform::Text* textCountdown = nullptr;

    float timeToFill = 5.0f;
    int32_t maxContinueCount = 5;  // -1: no limit
    int32_t currentContinue = 0;
    bool isCountdown = false;
    float timer = 0;
    bool isFinished = false;
    bool cancelFreeRevive = false;

    // The overlay, built under `parent` (the play screen), hidden.
    static GUIContinue* Build(platform::Node* parent);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void ShowAdForContinue();
    void ContinueWithDiamond();
    void SkipBtnClicked();
    void OnBackgroundClick();
    void FinishGame();
    platform::Task FinishGameWithDelay();

    bool IsShown() const;
    // The price of the current offer in diamonds.
    int32_t Price() const { return 2 * currentContinue; }

private:
    void OnGameMissTile();
    void OnAdsEvent(ADS_EVENT adsEvent, const std::shared_ptr<AdsData>& data);
    void ShowOverlay();
    void HideOverlay();
    void LogContinue(const char* eventName, const char* type);
    void LogTimed(const char* eventName);

    platform::TweenHandle showDelay_;
};
