#include <benchmark/benchmark.h>

#include "platform/core/Event.h"

static void BM_EventRaise(benchmark::State& state) {
    platform::Event<int> e;
    int owners[8];
    int sum = 0;
    for (int& o : owners) e.Add(&o, [&sum](int v) { sum += v; });
    for (auto _ : state) e.Raise(1);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_EventRaise);
