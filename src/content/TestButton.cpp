/*
 * Counts taps from either entry point; with the default of 10, the eleventh is the first to open
 * the panel.
 */
#include "content/TestButton.h"

#include "content/TestTool.h"

#ifndef TILES_TEST_PANEL_TAPS
#define TILES_TEST_PANEL_TAPS 10
#endif

int TestButton::unlockCount() { return TILES_TEST_PANEL_TAPS; }

void TestButton::OnClick() {
    ++counter;
    if (counter > unlockCount()) TestTool::Open();
}

void TestButton::OnPointerClick(platform::PointerEventData&) { OnClick(); }
