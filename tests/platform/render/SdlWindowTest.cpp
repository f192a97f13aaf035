/*
 * Runs the SDL window without a display, through SDL's dummy video driver, and checks both
 * directions of its work. One test renders a scene through the engine and reads the window's
 * pixels back; the other pushes SDL events and looks at the WindowEvents that PollEvents makes of
 * them. The driver is chosen through the environment, so it has to be set before the window is
 * opened.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/render/Image.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/desktop/SdlWindow.h"
#include "support/RenderHarness.h"

using namespace platform;

// The SDL back end draws the same scene as the software one: same colours at the same places.
TEST(SdlWindow, DrawsLikeTheSoftwareRasteriser) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SdlWindow::Options o;
    o.width = 270;
    o.height = 480;
    o.software = true;
    o.hidden = true;
    auto window = SdlWindow::Open(o);
    ASSERT_TRUE(window.ok()) << window.error();
    InstallDesktopGraphics();
    Engine engine;
    AttachWindow(engine, window->get());
    Node* cam = Node::Create("cam");
    // Half height 5 on 480 rows gives 48 pixels per unit, so the sprite covers columns 87..183 and
    // rows 192..288.
    cam->AddComponent<Camera>()->orthographicSize = 5;
    cam->GetComponent<Camera>()->backgroundColor = {0, 0, 0, 1};
    Node* s = Node::Create("sprite");
    auto* r = s->AddComponent<SpriteRenderer>();
    r->size = {2, 2};
    r->shape = SpriteRenderer::Shape::RoundedRectangle;
    r->cornerRadius = 0.4f;
    r->SetColor({1, 0, 0, 1});
    Node* canvas = Node::Create("canvas");
    canvas->AddComponent<Canvas>();
    Node* ui = RenderHarness::AddUi(canvas, {0, 0}, {400, 400}, AnchorPreset::BottomLeft);
    auto* img = ui->AddComponent<Image>();
    img->SetColor({0, 0, 1, 1});
    img->type = Image::Type::Filled;
    img->fillMethod = Image::FillMethod::Radial360;
    img->fillOrigin = Image::kRadialTop;
    img->SetFillAmount(0.25f);
    (*window)->device().captureNextFrame = true;
    engine.Frame();
    Bitmap frame;
    ASSERT_TRUE((*window)->device().ReadPixels(frame));
    auto px = [&](int x, int y) {
        const uint8_t* p = frame.At(x, y);
        return Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f);
    };
    EXPECT_TRUE(Near(px(135, 240), {1, 0, 0})) << Describe(px(135, 240));
    // Two pixels in from the corner on both axes, which a radius of 0.4 * 48 = 19 pixels cuts
    // away.
    EXPECT_TRUE(Near(px(135 - 46, 240 - 46), {0, 0, 0})) << "rounded corner";
    // The 100 px image in the bottom-left corner keeps its top-right quarter.
    EXPECT_TRUE(Near(px(75, 405), {0, 0, 1})) << Describe(px(75, 405));
    // The centre of the top-left quarter, which a clockwise quarter turn from the top does not
    // reach.
    EXPECT_TRUE(Near(px(25, 405), {0, 0, 0})) << Describe(px(25, 405));
    // The engine holds a plain pointer to the window, so it is detached before either of them is
    // destroyed.
    AttachWindow(engine, nullptr);
}

// The mouse wheel arrives as notches at the mouse, a "natural scrolling" wheel turned the right way.
TEST(SdlWindow, WheelBecomesNotchesAtTheMouse) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SdlWindow::Options o;
    o.width = 270;
    o.height = 480;
    o.software = true;
    o.hidden = true;
    auto window = SdlWindow::Open(o);
    ASSERT_TRUE(window.ok()) << window.error();
    std::vector<WindowEvent> events;
    (*window)->PollEvents(events);
    // Drops whatever opening the window queued, so that only the events pushed below are looked
    // at.
    events.clear();
    for (Uint32 direction : {SDL_MOUSEWHEEL_NORMAL, SDL_MOUSEWHEEL_FLIPPED}) {
        SDL_Event ev{};
        ev.type = SDL_MOUSEWHEEL;
        ev.wheel.which = 0;
        ev.wheel.y = -2;
        ev.wheel.preciseY = -2;
        ev.wheel.direction = direction;
        ev.wheel.mouseX = 100;
        ev.wheel.mouseY = 200;
        // SDL copies the event into its queue, so the local one can be built anew in the next
        // round.
        SDL_PushEvent(&ev);
    }
    (*window)->PollEvents(events);
    std::vector<float> notches;
    for (const WindowEvent& e : events)
        if (e.type == WindowEventType::Wheel) {
            EXPECT_FLOAT_EQ(e.x, 100);
            EXPECT_FLOAT_EQ(e.y, 200);
            EXPECT_FALSE(e.touch);
            notches.push_back(e.wheelY);
        }
    // The flipped direction means the values arrive negated, so its -2 has to come out as 2, after
    // the normal -2.
    EXPECT_EQ(notches, (std::vector<float>{-2, 2}));
}
