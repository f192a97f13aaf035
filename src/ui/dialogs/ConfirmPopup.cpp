#include "ui/dialogs/ConfirmPopup.h"

#include "content/Localization.h"
#include "platform/core/Node.h"
#include "platform/render/RectTransform.h"
#include "platform/render/Text.h"
#include "ui/widgets/Button.h"

namespace Tiny {
namespace {
// The confirm button sits left of "No" in the two-button form and in the middle alone.
constexpr float kConfirmTwoButtonX = -210;
}  // namespace

void ConfirmPopup::OnActived(const std::any& data) {
    Controller::OnActived(data);
    if (const auto* shared = std::any_cast<std::shared_ptr<ConfirmPopupData>>(&data); shared && *shared) {
        popupData = *shared;
    } else if (const auto* record = std::any_cast<ConfirmPopupData>(&data)) {
        popupData = std::make_shared<ConfirmPopupData>(*record);
    } else {
        return;  // other data: the view stays as it was
    }
    answered_ = false;
    FillView();
}

void ConfirmPopup::FillView() {
    const ConfirmPopupData& d = *popupData;
    if (title) title->SetText(d.title);
    if (message) message->SetText(d.message);
    if (confirmBtn) {
        confirmBtn->node()->SetActive(true);
        if (auto* rt = confirmBtn->node()->GetComponent<platform::RectTransform>())
            rt->anchoredPosition.x = d.isConfirm ? kConfirmTwoButtonX : 0;
    }
    if (cancelBtn) cancelBtn->node()->SetActive(d.isConfirm);
    if (d.isConfirm) {
        if (confirmTxt) confirmTxt->SetText(Localization::Get("button.yes", "Yes"));
        if (cancelTxt) cancelTxt->SetText(Localization::Get("button.no", "No"));
    } else if (confirmTxt) {
        confirmTxt->SetText(Localization::Get("button.ok", "Ok"));
    }
}

void ConfirmPopup::OnConfirm_Click() {
    if (answered_) return;
    Answer(popupData && popupData->isConfirm);
    Controller::OnClose();
}

void ConfirmPopup::OnCancel_Click() {
    if (answered_) return;
    Answer(false);
    Controller::OnClose();
}

void ConfirmPopup::Answer(bool answer) {
    answered_ = true;
    if (!popupData || !popupData->onConfirmPopUpResponse) return;
    // Cleared before the call: an answer that opens this popup again starts a fresh record.
    auto callback = std::move(popupData->onConfirmPopUpResponse);
    popupData->onConfirmPopUpResponse = nullptr;
    callback(answer);
}

}  // namespace Tiny
