#pragma once
// The hidden way into the developer test panel: a plain spot that counts taps over the whole run and,
// past the unlock count, opens the panel on every further tap.
#include "platform/core/Component.h"
#include "platform/input/PointerEvents.h"

class TestButton : public platform::Component, public platform::IPointerClickHandler {
public:
    // Taps since the app started, over every test button; never reset.
    static inline int counter = 0;
    // Taps that open the panel: more than this many. A setting of the build (TILES_TEST_PANEL_TAPS).
    static int unlockCount();

    void OnClick();
    void OnPointerClick(platform::PointerEventData& e) override;
};
