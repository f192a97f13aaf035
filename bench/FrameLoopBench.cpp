#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Event.h"
#include "platform/core/Tween.h"

static void BM_EventRaise(benchmark::State& state) {
    platform::Event<int> e;
    int owners[8];
    int sum = 0;
    for (int& o : owners) e.Add(&o, [&sum](int v) { sum += v; });
    for (auto _ : state) e.Raise(1);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_EventRaise);

// ---- the frame loop

namespace {
// A component that is called every frame and does nothing worth measuring.
struct Idle : platform::Component {
    void Update() override {}
};
}  // namespace

// One frame over 10,000 components spread over 100 nodes: the cost of the loop itself.
static void BM_FrameIdleComponents(benchmark::State& state) {
    platform::Engine engine;
    const int count = static_cast<int>(state.range(0));
    for (int n = 0; n < count / 100; ++n) {
        platform::Node* node = platform::Node::Create("n" + std::to_string(n));
        for (int c = 0; c < 100; ++c) node->AddComponent<Idle>();
    }
    engine.Frame();  // Start runs once
    for (auto _ : state) engine.Frame();
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameIdleComponents)->Arg(10000);

// One frame with 200 running tweens (moves, scales, fades through a setter, a few sequences) that never
// finish while measured.
static void BM_FrameRunningTweens(benchmark::State& state) {
    platform::Engine engine;
    const int count = static_cast<int>(state.range(0));
    std::vector<float> alphas(count);
    for (int i = 0; i < count; ++i) {
        platform::Node* node = platform::Node::Create("t" + std::to_string(i));
        switch (i % 4) {
            case 0:
                platform::Tween::LocalMove(node, {1, 2, 0}, 1.0f).SetLoops(-1, platform::LoopType::Yoyo);
                break;
            case 1:
                platform::Tween::Scale(node, 1.5f, 0.5f)
                    .SetEase(platform::Ease::OutBack)
                    .SetLoops(-1, platform::LoopType::Yoyo);
                break;
            case 2: {
                float* a = &alphas[i];
                platform::Tween::To([a] { return *a; }, [a](float v) { *a = v; }, 0.0f, 0.7f)
                    .SetLoops(-1, platform::LoopType::Restart);
                break;
            }
            default: {
                platform::Sequence s = platform::Tween::Sequence();
                s.Append(platform::Tween::LocalMoveY(node, 3, 0.3f))
                    .Join(platform::Tween::Scale(node, 2, 0.3f))
                    .AppendInterval(0.1f)
                    .SetLoops(-1, platform::LoopType::Restart);
                break;
            }
        }
    }
    for (auto _ : state) engine.Frame();
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameRunningTweens)->Arg(200);
