/*
 * Couples an engine with a headless window so that a test can build a scene, step it and check the
 * colours drawn. Graphics are installed before the window is attached. A test then adds a camera
 * and a canvas, hangs rectangles under them with AddUi and calls Frame. After that, Pixel reads
 * the window's last frame, Near compares it with the expected colour and Describe words a
 * mismatch.
 */
#pragma once
// An engine drawing into a headless window, with the desktop fonts and image codec installed, and
// helpers to build small scenes and read pixels back.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/input/AttachWindow.h"
#include "platform/render/Camera.h"
#include "platform/render/Canvas.h"
#include "platform/render/HeadlessWindow.h"
#include "platform/render/RectTransform.h"
#include "platform/render/Screen.h"
#include "platform/render/desktop/DesktopGraphics.h"

struct RenderHarness {
    platform::Engine engine;
    platform::HeadlessWindow window;

    explicit RenderHarness(int width = 540, int height = 960) : window(width, height) {
        platform::InstallDesktopGraphics();
        platform::AttachWindow(engine, &window);
    }
    // Members are destroyed in reverse order, the window before the engine, so the engine lets go
    // of the window here while both still exist.
    ~RenderHarness() { platform::AttachWindow(engine, nullptr); }

    // A camera at the origin showing `halfHeight` world units above and below the centre.
    platform::Camera* AddCamera(float halfHeight = 5, platform::Color background = {0, 0, 0, 1}) {
        platform::Node* n = platform::Node::Create("Camera");
        n->localPosition = {0, 0, -10};
        auto* c = n->AddComponent<platform::Camera>();
        // Half the view's height: with the default 5, ten world units span the default 960 pixels,
        // 96 pixels to a unit.
        c->orthographicSize = halfHeight;
        c->backgroundColor = background;
        return c;
    }

    platform::Canvas* AddCanvas() {
        return platform::Node::Create("Canvas")->AddComponent<platform::Canvas>();
    }

    static platform::Node* AddUi(platform::Node* parent, platform::Vec2 pos, platform::Vec2 size,
                                 platform::AnchorPreset preset = platform::AnchorPreset::Center) {
        platform::Node* n = platform::Node::Create("ui", parent);
        auto* rt = n->AddComponent<platform::RectTransform>();
        rt->SetAnchorPreset(preset);
        // Position and size are written after the preset, so the caller's values are the ones that
        // stay.
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return n;
    }

    void Frame() { engine.Frame(); }

    platform::Color Pixel(int x, int y) const {
        // Bytes are scaled to 0..1, so 51 becomes 0.2. Alpha is not read and is reported as 1.
        const uint8_t* p = window.device().frame().At(x, y);
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
    }
};

// Compares channel by channel and leaves alpha out. The default tolerance allows about 5 steps of
// 255.
inline bool Near(platform::Color a, platform::Color b, float tol = 0.02f) {
    return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
}

inline std::string Describe(platform::Color c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}
