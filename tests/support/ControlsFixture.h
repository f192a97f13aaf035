#pragma once
// A canvas at scale 0.5 for tests of controls: an element at canvas (x, y) from the centre is at
// pixel (270 + x/2, 480 - y/2).
#include <gtest/gtest.h>

#include "support/RenderHarness.h"

struct ControlsFixtureBase : testing::Test {
    RenderHarness h;
    platform::Canvas* canvas = nullptr;
    void SetUp() override { canvas = h.AddCanvas(); }

    platform::Node* AddControl(platform::Vec2 pos, platform::Vec2 size = {300, 120}) {
        platform::Node* n = RenderHarness::AddUi(canvas->node(), pos, size);
        n->AddComponent<platform::Image>();
        return n;
    }
    static platform::Vec2 Px(platform::Vec2 canvasPos) {
        return {270 + canvasPos.x / 2, 480 - canvasPos.y / 2};
    }
};
