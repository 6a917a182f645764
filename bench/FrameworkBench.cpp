// A full scene switch between two small scenes, headless, with a zero-length fade: every
// frame of the switch from the request to the loader being idle again.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "framework/scenes/SceneLoaderBase.h"

namespace {

void BM_SceneSwitch(benchmark::State& state) {
    engine::EngineOptions o;
    o.headless = true;
    o.contentDir = ZB_BENCH_CONTENT_DIR;
    o.dataDir = std::filesystem::temp_directory_path() / "zb-bench-switch";
    engine::Engine e(o);
    e.Boot("SampleCore");
    for (int i = 0; i < 60 && framework::SceneLoaderBase::IsLoadingLevel(); ++i) e.Step(1.0f / 60);
    const char* scenes[] = {"MainMenu", "SampleCore"};
    int k = 0, frames = 0;
    for (auto _ : state) {
        framework::SceneLoaderBase::SwitchToScene(scenes[k++ % 2], 0);
        while (framework::SceneLoaderBase::IsLoadingLevel()) {
            e.Step(1.0f / 60);
            ++frames;
        }
    }
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SceneSwitch)->Unit(benchmark::kMillisecond);

}  // namespace
