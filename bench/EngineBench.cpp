#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"

// Times one 1/60 s engine step with loadModules off; construction is untimed.
static void BM_EmptyFrame(benchmark::State& state) {
    engine::EngineOptions o;
    o.loadModules = false;
    engine::Engine e(o);
    for (auto _ : state) e.Step(1.0f / 60.0f);
}
BENCHMARK(BM_EmptyFrame);
