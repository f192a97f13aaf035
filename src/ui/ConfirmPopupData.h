#pragma once
// What the confirm popup shows: a title, a message, one button ("Ok") or two ("Yes"/"No"), and the
// callback that gets the answer.
#include <functional>
#include <string>
#include <utility>

struct ConfirmPopupData {
    std::string title;
    std::string message;
    std::function<void(bool)> onConfirmPopUpResponse;  // may be empty
    bool isConfirm = false;                            // true: the two-button form

    ConfirmPopupData() = default;
    ConfirmPopupData(std::string title, std::string message, std::function<void(bool)> onConfirmPopUpResponse,
                     bool isConfirm)
        : title(std::move(title)),
          message(std::move(message)),
          onConfirmPopUpResponse(std::move(onConfirmPopUpResponse)),
          isConfirm(isConfirm) {}
};
