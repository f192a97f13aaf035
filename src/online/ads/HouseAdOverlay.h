#pragma once
// A house ad on screen: a full-screen layer above every screen and popup with the creative's picture
// and title, a countdown and a close button. It counts in unscaled time, so a paused game does not
// stop it. A rewarded ad earns its reward when the countdown ends; closing earlier earns nothing.
// When the countdown has ended the ad closes itself a moment later.
#include <functional>
#include <memory>

#include "online/ads/HouseAdCreative.h"
#include "platform/core/Component.h"

namespace platform {
class Image;
class Node;
class Sprite;
class Text;
}  // namespace platform

class HouseAdOverlay : public platform::Component {
public:
    // The name of the overlay's node while it shows (scripts wait for it).
    static constexpr const char* kNodeName = "HouseAd";
    static constexpr int kSortingOrder = 2000;  // above popups, toasts and screen transitions
    static constexpr float kHoldAfterEnd = 1.0f;

    struct Callbacks {
        std::function<void()> onReward;  // rewarded ads only, at most once
        std::function<void()> onClosed;  // once, whichever way the ad goes away
    };

    // Builds the overlay under `parent` and starts the countdown.
    static HouseAdOverlay* Show(platform::Node* parent, const HouseAdCreative& creative,
                                std::shared_ptr<platform::Sprite> picture, bool rewarded,
                                Callbacks callbacks);
    // The overlay on screen, if any.
    static HouseAdOverlay* Showing() { return showing_; }

    // The player's close: early, it earns nothing.
    void Close();
    float remaining() const { return remaining_; }
    bool rewarded() const { return rewarded_; }
    bool rewardEarned() const { return rewardEarned_; }

    void Update() override;
    void OnDestroy() override;

private:
    void Finish();
    void ShowRemaining();

    static inline HouseAdOverlay* showing_ = nullptr;
    bool rewarded_ = false;
    bool rewardEarned_ = false;
    bool closed_ = false;
    float length_ = 0;
    float remaining_ = 0;
    float hold_ = 0;
    Callbacks callbacks_;
    platform::Text* countdown_ = nullptr;
    platform::Image* bar_ = nullptr;
};
