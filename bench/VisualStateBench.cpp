#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/Engine.h"
#include "platform/render/Image.h"
#include "platform/render/Text.h"
#include "ui/VisualState.h"

// One frame with `n` elements in a running transition, each blending a colour, a fill amount and a
// position and holding a text and a flag: the cost a screen full of animating rows adds per frame.
static void BM_VisualStateTransitionFrame(benchmark::State& state) {
    platform::Engine engine;
    const int count = static_cast<int>(state.range(0));
    std::vector<VisualState*> elements;
    for (int i = 0; i < count; ++i) {
        platform::Node* node = platform::Node::Create("row" + std::to_string(i));
        auto* image = node->AddComponent<platform::Image>();
        auto* text = node->AddComponent<platform::Text>();
        auto* vs = node->AddComponent<VisualState>();
        vs->stateNames = {"Idle", "Selected"};
        vs->transitionData.time_ = 1e9f;  // never arrives while measured
        vs->transitionData.curve = platform::AnimationCurve::EaseInOut(0, 0, 1, 1);
        auto bind = [&](const char* property, platform::PropertyTarget target, const char* a, const char* b) {
            VSValue v;
            v.property = property;
            v.target = target;
            v.stateValues = {a, b};
            vs->listValue.push_back(std::move(v));
        };
        bind("m_Color", image, "1,1,1,1", "1,0.8,0,1");
        bind("m_FillAmount", image, "0", "1");
        bind("m_Text", text, "Play", "Playing");
        bind("m_LocalPosition", node, "0,0,0", "0,10,0");
        bind("m_IsActive", node, "1", "1");
        elements.push_back(vs);
    }
    for (VisualState* vs : elements) vs->SetState(1);
    engine.RunFrames(2);
    for (auto _ : state) engine.Frame();
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_VisualStateTransitionFrame)->Arg(100)->Arg(1000);
