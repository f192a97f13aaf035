#pragma once
// The game's one message box: a title, a message and "Ok", or "Yes" and "No". The answer goes to the
// record's callback once: the callback is cleared as it is called, and taps that arrive while the
// popup is on its way out are ignored. The back key answers as "No" does.
//
// Callers hand over a ConfirmPopupData, or a shared one when the same record may be shown again
// (then a record answered once stays answered).
#include <any>
#include <memory>

#include "ui/ConfirmPopupData.h"
#include "ui/Controller.h"

namespace platform {
class Button;
class Text;
}  // namespace platform

namespace Tiny {

class ConfirmPopup : public Controller {
public:
    platform::Text* title = nullptr;
    platform::Text* message = nullptr;
    platform::Button* confirmBtn = nullptr;
    platform::Button* cancelBtn = nullptr;
    platform::Text* confirmTxt = nullptr;
    platform::Text* cancelTxt = nullptr;
    std::shared_ptr<ConfirmPopupData> popupData;

    void OnActived(const std::any& data) override;
    void OnConfirm_Click();
    void OnCancel_Click();
    void OnClose() override { OnCancel_Click(); }

private:
    void FillView();
    void Answer(bool answer);
    bool answered_ = true;  // until a record is shown
};

}  // namespace Tiny
