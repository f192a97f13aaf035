#pragma once
// A short message view that hides itself 2 seconds (real time) after it is shown. Every showing
// schedules its own hide.
#include "ui/dialogs/ViewElement.h"

class DialogMessage : public ViewElement {
public:
    static constexpr float kShowSeconds = 2.0f;

    std::string ClassName() const override { return "DialogMessage"; }
    void SetViewState(bool isShow) override;
};
