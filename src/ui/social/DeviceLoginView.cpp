/*
 * Polls the social SDK on each Update and mirrors its pending login prompt on a panel that Build
 * makes once and leaves hidden. A prompt with a new user code refills the texts and the QR
 * picture, while no prompt hides the panel and forgets the code. Cancelling, by the button or the
 * back key, just tells the SDK; the panel closes when a later Update finds the prompt gone.
 */
#include "ui/social/DeviceLoginView.h"

#include "content/Localization.h"
#include "platform/core/Node.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Canvas.h"
#include "platform/render/Image.h"
#include "platform/render/Sprite.h"
#include "platform/render/Text.h"
#include "platform/screens/ScreenManager.h"
#include "platform/social/QrCode.h"
#include "platform/social/SocialSdk.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/UiKit.h"

using platform::AnchorPreset;
using platform::Color;
using namespace uikit;

namespace {

// Four light modules around the code, as scanners expect; a few pixels a module so the picture
// stays sharp when scaled.
std::shared_ptr<platform::Sprite> QrSprite(const std::string& text) {
    auto code = platform::QrCode::EncodeText(text);
    // Text that can't be encoded gives no sprite; Update then assigns null, and the typed code and
    // the address are still there to use.
    if (!code) return nullptr;
    constexpr int kPixels = 8, kQuiet = 4;
    // A code of 25 modules gives (25 + 2 * 4) * 8 = 264 pixels a side.
    const int side = (code->size() + 2 * kQuiet) * kPixels;
    platform::Bitmap b(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // With 8 pixels a module, x = 0..31 gives mx = -4..-1 and x = 32 gives 0. The range
            // test below must stay ahead of Module(), because the border yields indices outside
            // the code on both sides.
            const int mx = x / kPixels - kQuiet, my = y / kPixels - kQuiet;
            const bool dark =
                mx >= 0 && my >= 0 && mx < code->size() && my < code->size() && code->Module(mx, my);
            uint8_t* p = b.At(x, y);
            p[0] = p[1] = p[2] = dark ? 0 : 255;
            p[3] = 255;
        }
    return platform::Sprite::FromBitmap(std::move(b), "LoginQr");
}

}  // namespace

void DeviceLoginView::Awake() { Build(); }

void DeviceLoginView::Build() {
    platform::Node* canvas = platform::Node::Create("DeviceLoginCanvas", node());
    canvas->AddComponent<platform::Canvas>()->sortingOrder = SORTING_ORDER;
    panel_ = Rect(canvas, "DeviceLogin", {0, 0}, {0, 0}, AnchorPreset::StretchAll);
    Panel(panel_, {0.05f, 0.05f, 0.08f, 0.85f});
    platform::Node* card = Rect(panel_, "Card", {0, 0}, {940, 1500});
    Panel(card, kPaper, 48);
    Label(card, "<b>" + Localization::Get("social_login_title", "Log in") + "</b>", {0, 620}, 80, kInk);
    Label(card, Localization::Get("social_login_visit", "On your phone or computer, visit"), {0, 500}, 44,
          kInk, AnchorPreset::Center, 880);
    address_ = Label(card, "", {0, 420}, 46, kAccent, AnchorPreset::Center, 880);
    Label(card, Localization::Get("social_login_enter", "and enter the code"), {0, 330}, 44, kInk);
    code_ = Label(card, "", {0, 220}, 110, kInk);
    qr_ = Panel(Rect(card, "QrCode", {0, -190}, {560, 560}), Color::white());
    Label(card, Localization::Get("social_login_scan", "or scan the code"), {0, -510}, 40, kInk);
    MakeButton(card, Localization::Get("social_login_cancel", "Cancel"), {0, -640}, {420, 120}, kInk)
        ->onClick.Add(this, [] {
            if (platform::SocialSdk* sdk = platform::SocialSdk::Current()) sdk->CancelLogin();
        });
    // The panel is switched off rather than this component's own node, since Update must keep
    // running to notice the next prompt.
    panel_->SetActive(false);
}

bool DeviceLoginView::shown() const { return panel_ && panel_->activeSelf(); }

void DeviceLoginView::Show(bool on) {
    // Update calls this on each run, so the early return is what keeps the back handler to one
    // registration per showing.
    if (!panel_ || shown() == on) return;
    panel_->SetActive(on);
    if (on)
        platform::ScreenManager::AddBackHandler(this, [] {
            if (platform::SocialSdk* sdk = platform::SocialSdk::Current()) sdk->CancelLogin();
            return true;
        });
    else
        platform::ScreenManager::RemoveBackHandler(this);
}

void DeviceLoginView::Update() {
    platform::SocialSdk* sdk = platform::SocialSdk::Current();
    const platform::DeviceLoginPrompt* prompt = sdk ? sdk->PendingPrompt() : nullptr;
    if (!prompt) {
        // Forgetting the code makes the next prompt fill the panel again, even if it carries the
        // same code.
        shownFor_.clear();
        Show(false);
        return;
    }
    // Drawing the QR picture loops over its whole bitmap, so it is done once per code and not on
    // each Update.
    if (prompt->userCode != shownFor_) {
        shownFor_ = prompt->userCode;
        code_->SetText(prompt->userCode);
        address_->SetText(prompt->verificationUri);
        qr_->sprite = QrSprite(prompt->completeUri.empty() ? prompt->verificationUri : prompt->completeUri);
    }
    Show(true);
}

// Also takes the back handler off, so a disabled view doesn't keep answering the back key.
void DeviceLoginView::OnDisable() { Show(false); }
