/*
 * Builds the full-screen ad layer and runs its countdown. Show makes the nodes and adds the
 * component; Update runs the time down, gives the reward if there is one, holds the end text for
 * kHoldAfterEnd and finishes. The close button, the end of the hold and destruction from outside
 * all go through closed_, so onClosed is called once whichever comes first. The static showing_
 * points to the overlay on screen and is cleared on each way out.
 */
#include "online/ads/HouseAdOverlay.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "content/Localization.h"
#include "platform/core/Format.h"
#include "platform/core/Node.h"
#include "platform/core/Time.h"
#include "platform/render/Canvas.h"
#include "platform/render/Image.h"
#include "platform/render/Sprite.h"
#include "platform/render/Text.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/UiKit.h"

using platform::AnchorPreset;
using platform::Color;
using platform::Node;
using platform::Vec2;

namespace {
constexpr Vec2 kHouseAdPictureBox{900, 900};
constexpr float kHouseAdBarWidth = 800;
}  // namespace

HouseAdOverlay* HouseAdOverlay::Show(Node* parent, const HouseAdCreative& creative,
                                     std::shared_ptr<platform::Sprite> picture, bool rewarded,
                                     Callbacks callbacks) {
    Node* root = uikit::ScreenRoot(kNodeName, parent, Color{0.05f, 0.05f, 0.09f, 1});
    root->GetComponent<platform::Canvas>()->sortingOrder = kSortingOrder;

    Node* badge = uikit::Rect(root, "Badge", {100, -90}, {130, 70}, AnchorPreset::TopLeft);
    uikit::Panel(badge, uikit::kAccent, 18);
    uikit::Label(badge, Localization::Get("ads.badge", "Ad"), {0, 0}, 44, Color::white(),
                 AnchorPreset::Center, 130);

    platform::Button* close = uikit::MakeButton(root, Localization::Get("ads.close", "Close"), {-160, -90},
                                                {240, 100}, uikit::kWarn, AnchorPreset::TopRight);

    if (picture) {
        // At least 1, so a picture without size does not divide by zero.
        const float w = std::max(1.f, picture->pixelWidth()), h = std::max(1.f, picture->pixelHeight());
        // The smaller ratio keeps the whole picture inside the box: 1800 x 900 gives min(0.5, 1) =
        // 0.5 and is shown at 900 x 450. Small pictures are enlarged: 300 x 300 gets a factor of
        // 3.
        const float fit = std::min(kHouseAdPictureBox.x / w, kHouseAdPictureBox.y / h);
        Node* pic = uikit::Rect(root, "Picture", {0, 230}, {w * fit, h * fit});
        auto* image = pic->AddComponent<platform::Image>();
        image->sprite = std::move(picture);
        image->cornerRadius = 36;
    }
    uikit::Label(root, creative.title, {0, -350}, 72, Color::white());
    if (!creative.link.empty()) uikit::Label(root, creative.link, {0, -440}, 40, uikit::kMuted);

    auto* overlay = root->AddComponent<HouseAdOverlay>();
    overlay->rewarded_ = rewarded;
    overlay->length_ = creative.seconds;
    overlay->remaining_ = creative.seconds;
    overlay->callbacks_ = std::move(callbacks);
    overlay->countdown_ = uikit::Label(root, "", {0, -600}, 56, uikit::kMuted);
    Node* track = uikit::Rect(root, "Track", {0, -700}, {kHouseAdBarWidth, 28});
    uikit::Panel(track, Color{1, 1, 1, 0.15f}, 14);
    Node* fill = uikit::Rect(track, "Fill", {0, 0}, {0, 0}, AnchorPreset::StretchAll);
    overlay->bar_ = uikit::Panel(fill, uikit::kAccent, 14);
    overlay->bar_->type = platform::Image::Type::Filled;
    overlay->bar_->fillMethod = platform::Image::FillMethod::Horizontal;
    // Needs countdown_, bar_ and the times set above; without it the text would stay blank until
    // the first Update.
    overlay->ShowRemaining();
    close->onClick.Add(overlay, [overlay] { overlay->Close(); });
    // From here on HouseAd::Present refuses to show another ad.
    showing_ = overlay;
    return overlay;
}

void HouseAdOverlay::ShowRemaining() {
    // The share of time gone: 2 of 5 seconds left gives 1 - 2 / 5 = 0.6. A length of zero counts
    // as full instead of dividing.
    if (bar_) bar_->SetFillAmount(length_ > 0 ? 1.f - remaining_ / length_ : 1.f);
    if (!countdown_) return;
    if (remaining_ > 0) {
        // Rounded up, so 4.2 seconds left reads 5 and the text does not say 0 while time remains.
        const int seconds = static_cast<int>(std::ceil(remaining_));
        countdown_->SetText(
            rewarded_ ? platform::Format(Localization::Get("ads.reward_in", "Reward in {0} s"), seconds)
                      : platform::Format(Localization::Get("ads.ends_in", "Ad ends in {0} s"), seconds));
    } else {
        countdown_->SetText(rewarded_ ? Localization::Get("ads.reward_earned", "Reward earned!")
                                      : Localization::Get("ads.thanks", "Thanks for watching"));
    }
}

void HouseAdOverlay::Update() {
    if (closed_) return;
    const float dt = platform::Time::unscaledDeltaTime;
    if (remaining_ > 0) {
        // Stops at exactly 0, which the comparison below relies on.
        remaining_ = std::max(0.f, remaining_ - dt);
        if (remaining_ == 0 && rewarded_ && !rewardEarned_) {
            rewardEarned_ = true;
            if (callbacks_.onReward) callbacks_.onReward();
        }
        ShowRemaining();
        return;
    }
    // The hold starts one frame after the countdown reached zero, because that frame returned
    // above.
    hold_ += dt;
    if (hold_ >= kHoldAfterEnd) Finish();
}

void HouseAdOverlay::Close() {
    if (!closed_) Finish();
}

// closed_ is set first so that OnDestroy, when the node goes, does not report the close again.
// showing_ is cleared and onClosed called last, so a handler may show the next ad at once.
void HouseAdOverlay::Finish() {
    closed_ = true;
    if (showing_ == this) showing_ = nullptr;
    auto onClosed = std::move(callbacks_.onClosed);
    callbacks_ = {};
    platform::Destroy(node());
    if (onClosed) onClosed();
}

void HouseAdOverlay::OnDestroy() {
    // Compared with `this`, since a newer overlay may already have taken the place.
    if (showing_ == this) showing_ = nullptr;
    if (closed_) return;
    closed_ = true;  // gone with its parent: the ad ends unwatched
    auto onClosed = std::move(callbacks_.onClosed);
    callbacks_ = {};
    if (onClosed) onClosed();
}
