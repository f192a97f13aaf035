#include <benchmark/benchmark.h>

#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Templates.h"
#include "platform/input/AttachWindow.h"
#include "platform/listview/ListView.h"
#include "platform/render/Canvas.h"
#include "platform/render/HeadlessWindow.h"
#include "platform/render/Image.h"
#include "platform/render/RectTransform.h"
#include "platform/render/desktop/DesktopGraphics.h"
#include "support/AllocationCounter.h"

namespace {

struct BenchRow : platform::ListViewRow {
    platform::Image* image = nullptr;
};

// 1,000 rows of three heights, each tinted by its index.
struct BenchSource : platform::IListViewDataSource {
    int GetNumberOfRows(platform::ListView&) override { return 1000; }
    float GetRowHeight(platform::ListView&, int i) override {
        return i % 3 == 0 ? 320.0f : i % 3 == 1 ? 240.0f : 180.0f;
    }
    platform::ListViewRow* GetRowView(platform::ListView& list, int i) override {
        auto* row = static_cast<BenchRow*>(list.DequeueRow("Bench/ListRow"));
        const float shade = 0.2f + 0.6f * static_cast<float>(i % 10) / 10.0f;
        row->image->SetColor({shade, shade, 1 - shade, 1});
        return row;
    }
};

// A list filling a 540 x 960 screen, flung over and over, back to the top when the end is reached.
// One benchmark iteration is one engine frame. Drawn: a headless window, the fling made of a quick
// swipe up (input, physics, recycling, software drawing). Not drawn: no window, each fling started at
// 6,000 units/s (the list's own work only).
void FlingFrames(benchmark::State& state, bool draw) {
    platform::Engine engine;
    platform::HeadlessWindow window(540, 960);
    platform::InstallDesktopGraphics();
    platform::AttachWindow(engine, &window);
    platform::Templates::Register("Bench/ListRow", [](platform::Node* parent) {
        platform::Node* n = platform::Node::Create("Row", parent);
        n->AddComponent<platform::RectTransform>();
        auto* row = n->AddComponent<BenchRow>();
        platform::Node* bar = platform::Node::Create("Bar", n);
        auto* rt = bar->AddComponent<platform::RectTransform>();
        rt->SetAnchorPreset(platform::AnchorPreset::StretchAll);
        rt->sizeDelta = {-40, -20};
        row->image = bar->AddComponent<platform::Image>();
        return n;
    });
    auto* canvas = platform::Node::Create("Canvas")->AddComponent<platform::Canvas>();
    platform::Node* n = platform::Node::Create("List", canvas->node());
    n->AddComponent<platform::RectTransform>()->SetSize(1080, 1920);  // the whole reference screen
    n->AddComponent<platform::Image>()->SetColor({0, 0, 0, 0});
    auto* list = n->AddComponent<platform::ListView>();
    BenchSource source;
    list->SetDataSource(&source);
    list->ReloadData();
    if (!draw) platform::AttachWindow(engine, nullptr);

    int phase = 0;
    auto frame = [&] {
        // 0..5: the swipe; then coast until the list rests.
        if (phase == 0 && list->scrollPosition() >= list->maxScrollPosition() - 1) list->SetScrollPosition(0);
        if (!draw) {
            if (phase == 0) list->Fling(6000);
        } else if (phase == 0) {
            window.Press(270, 850);
        } else if (phase <= 5) {
            window.Move(270, 850 - 120.0f * phase);
        } else if (phase == 6) {
            window.Release();
        }
        engine.Frame();
        if (draw) benchmark::DoNotOptimize(window.device().frame().pixels.data());  // drawn on demand
        ++phase;
        if (phase > 6 && list->velocity() == 0 && !list->dragging()) phase = 0;
    };
    // Warm-up: several whole flings, so every pool and buffer has its size.
    for (int i = 0; i < 2000; ++i) frame();
    const long allocsBefore = testsupport::AllocationCount();
    const int createdBefore = list->rowsCreated();
    for (auto _ : state) frame();
    state.counters["allocs_per_frame"] = static_cast<double>(testsupport::AllocationCount() - allocsBefore) /
                                         static_cast<double>(state.iterations());
    state.counters["rows_created"] = list->rowsCreated() - createdBefore;
    state.counters["rows_alive"] = list->rowsCreated();
    platform::AttachWindow(engine, nullptr);
    platform::Templates::Unregister("Bench/ListRow");
}

}  // namespace

static void BM_ListViewFling(benchmark::State& state) { FlingFrames(state, false); }
BENCHMARK(BM_ListViewFling);

static void BM_ListViewFlingDrawn(benchmark::State& state) { FlingFrames(state, true); }
BENCHMARK(BM_ListViewFlingDrawn);
