/*
 * Measures how long one engine frame takes when a moving scene is drawn, in memory or through an
 * SDL window. Both benchmarks install the graphics, make a window and hand it to a shared routine,
 * which creates the engine, attaches the window, builds the scene and runs a few frames before
 * timing. In each timed pass some labels get new text, then the engine updates the drifting
 * sprites and draws. The window belongs to the benchmark and is detached before the engine is
 * destroyed.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Time.h"
#include "platform/input/AttachWindow.h"
#include "platform/render/Camera.h"
#include "platform/render/Canvas.h"
#include "platform/render/HeadlessWindow.h"
#include "platform/render/RectTransform.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Text.h"
#include "platform/render/desktop/DesktopGraphics.h"
#include "platform/render/desktop/SdlWindow.h"

using namespace platform;

namespace {
// Sprites drift down and wrap, as tiles do.
class Drift : public Component {
public:
    // Moves down 3 units per second. Adding 12 instead of resetting to a fixed height keeps the
    // overshoot, -6.05 becoming 5.95, so the rows keep their spacing.
    void Update() override {
        Vec3 p = node()->localPosition;
        p.y -= 3 * Time::deltaTime;
        if (p.y < -6) p.y += 12;
        node()->localPosition = p;
    }
};

// 200 sprites (plain, rounded and textured) and 40 labels, 4 of which change every frame.
void BuildScene() {
    Node* cam = Node::Create("cam");
    cam->AddComponent<Camera>()->orthographicSize = 5;
    Bitmap bmp(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // x * 4 and y * 4 reach at most 252, so the gradient fits a byte without wrapping.
            uint8_t* p = bmp.At(x, y);
            p[0] = static_cast<uint8_t>(x * 4), p[1] = static_cast<uint8_t>(y * 4), p[2] = 128, p[3] = 255;
        }
    auto sprite = Sprite::FromBitmap(bmp);
    for (int i = 0; i < 200; ++i) {
        Node* n = Node::Create("s");
        // A grid of 10 columns and 20 rows, using integer division for the row: i = 57 is column
        // 7, row 5, at x = 1.35, y = -3.
        n->localPosition = {-2.5f + (i % 10) * 0.55f, -6 + (i / 10) * 0.6f, 0};
        auto* r = n->AddComponent<SpriteRenderer>();
        r->size = {0.5f, 0.5f};
        // The order follows the same i % 3 as the kind, so plain, rounded and textured sprites
        // each have their own layer.
        r->sortingOrder = i % 3;
        if (i % 3 == 1) r->shape = SpriteRenderer::Shape::RoundedRectangle;
        if (i % 3 == 2) r->sprite = sprite;
        r->SetColor({0.1f * (i % 10), 0.2f, 0.5f, 0.9f});
        n->AddComponent<Drift>();
    }
    Node* canvas = Node::Create("canvas");
    canvas->AddComponent<Canvas>();
    for (int i = 0; i < 40; ++i) {
        Node* n = Node::Create("label", canvas);
        auto* rt = n->AddComponent<RectTransform>();
        // Two columns at x = -270 and 270, with 20 rows from y = -900 to 810.
        rt->anchoredPosition = {-270.0f + (i % 2) * 540, -900.0f + (i / 2) * 90};
        rt->sizeDelta = {500, 80};
        auto* t = n->AddComponent<Text>();
        t->SetFontSize(40);
        t->SetText("Label " + std::to_string(i) + " <b>score</b>");
    }
}

// Needs a canvas whose first four children carry a Text. Frame 1 writes 7 to 10 and frame 2 writes
// 14 to 17, so no label gets the text it already has and its new text cannot be skipped as
// unchanged.
void ChangeSomeLabels(Node* root, long frame) {
    Node* canvas = root->Find("canvas");
    for (int i = 0; i < 4; ++i)
        canvas->GetChild(static_cast<size_t>(i))
            ->GetComponent<Text>()
            ->SetText(std::to_string(frame * 7 + i));
}

// Frames of the scene drawn into the window, a few labels changing each frame; `afterFrame` makes
// a device that draws on demand put the frame's pixels down.
void MeasureFrames(benchmark::State& state, Window* window, const std::function<void()>& afterFrame = {}) {
    Engine engine;
    AttachWindow(engine, window);
    BuildScene();
    // Frames before timing, so first-use work such as starting components stays out of the result.
    engine.RunFrames(3);
    long frame = 0;
    for (auto _ : state) {
        ChangeSomeLabels(engine.root(), ++frame);
        engine.Frame();
        // An empty std::function tests false, so a caller that passes none skips this step.
        if (afterFrame) afterFrame();
    }
    AttachWindow(engine, nullptr);
}

void BM_RenderFrameHeadless(benchmark::State& state) {
    InstallDesktopGraphics();
    HeadlessWindow window(540, 960);
    MeasureFrames(state, &window,
                  [&window] { benchmark::DoNotOptimize(window.device().frame().pixels.data()); });
}
BENCHMARK(BM_RenderFrameHeadless)->Unit(benchmark::kMillisecond);

// Needs a display (run under xvfb-run); skipped otherwise.
void BM_RenderFrameSdl(benchmark::State& state) {
    // Checked before any window is opened, so a machine without a display reports a skip.
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no DISPLAY: run under xvfb-run");
        return;
    }
    InstallDesktopGraphics();
    SdlWindow::Options o;
    o.software = state.range(0) != 0;
    auto window = SdlWindow::Open(o);
    if (!window) {
        state.SkipWithError(window.error().c_str());
        return;
    }
    state.SetLabel((*window)->rendererName());
    MeasureFrames(state, window->get());
}
// The argument selects software drawing: 0 off, 1 on. Wall-clock time is used because waiting on
// the display or graphics hardware does not show up as CPU time.
BENCHMARK(BM_RenderFrameSdl)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace
