// The whole story, headless and drawing nothing (no screenshots): the child of 5 plays from a
// fresh data folder through the menu, the sixteen scenes and the opening's closing back to the
// menu, as fast as the machine allows. Counters: game seconds per wall second, the peak resident
// memory of the run, and the wall time from a new world to a menu that takes taps.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "GameRun.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneWatch.h"
#include "engine/render/Render.h"
#include "framework/scenes/SceneLoaderBase.h"
#include "framework/ui/ServiceFade.h"
#include "game/autoplay/Autoplay.h"

namespace {

using namespace bench_game;

void BM_WholeStory(benchmark::State& state) {
    double gameSeconds = 0, wallSeconds = 0, peak = 0, startupMs = 0;
    bool reached = true;
    for (auto _ : state) {
        fs::path data = FreshFolder("zb-bench-story");
        ResetPeakMemory();  // the peak of this run only
        auto start = std::chrono::steady_clock::now();
        {
            engine::Engine e(Game(data));
            engine::Graphics::SetDrawOnDemand(true);
            game::Autoplay child({.age = 5});
            child.Start();
            e.Boot();
            engine::SceneWatch until("MainMenu", 2);
            bool menu = false;
            while (e.time.unscaledTime < 3600 && !until.Reached()) {
                e.Step(kDt);
                if (!menu && MenuInteractive()) {
                    menu = true;
                    startupMs +=
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                            .count();
                }
            }
            reached = reached && until.Reached();
            gameSeconds += e.time.unscaledTime;
            child.Stop();
            e.NotifyQuit();
        }
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        peak = std::max(peak, PeakMemoryMiB());
        state.PauseTiming();
        fs::remove_all(data);
        state.ResumeTiming();
    }
    if (!reached) state.SkipWithError("the story did not come back to the menu");
    state.counters["game_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kAvgIterations);
    state.counters["x_realtime"] = wallSeconds > 0 ? gameSeconds / wallSeconds : 0;
    state.counters["peak_rss_MiB"] = peak;
    state.counters["startup_to_menu_ms"] = benchmark::Counter(startupMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WholeStory)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
