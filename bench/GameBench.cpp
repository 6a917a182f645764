// The built game, headless, drawing only the frames someone looks at: start-up to a main
// menu the child can touch, the child's autoplay from a fresh data folder through the menu,
// the map and the opening scene back to the map, and its play of the birthday scene, as fast
// as the machine allows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GameRun.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneWatch.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "framework/scenes/SceneLoaderBase.h"
#include "framework/ui/ServiceFade.h"
#include "game/autoplay/Autoplay.h"

namespace {

using namespace bench_game;

// From a new world to a menu that takes taps. The game seconds of the fades are stepped
// headless in no time; what is measured is the work (boot, loads, frames).
void BM_GameStartupToMenu(benchmark::State& state) {
    int frames = 0;
    double gameSeconds = 0, loadedAt = 0;
    for (auto _ : state) {
        fs::path data = FreshFolder("zb-bench-startup");
        engine::Engine e(Game(data));
        engine::Graphics::SetDrawOnDemand(true);
        e.Boot();
        bool loaded = false;
        while (!MenuInteractive() && e.time.unscaledTime < 10) {
            e.Step(kDt);
            ++frames;
            if (!loaded && engine::SceneManager::GetActiveScene().name() == "MainMenu") {
                loaded = true;
                loadedAt += e.time.unscaledTime;
            }
        }
        gameSeconds += e.time.unscaledTime;
        state.PauseTiming();
        fs::remove_all(data);
        state.ResumeTiming();
    }
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.counters["game_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kAvgIterations);
    state.counters["menu_loaded_at_game_s"] =
        benchmark::Counter(loadedAt, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GameStartupToMenu)->Unit(benchmark::kMillisecond);

// One autoplay run per iteration from a fresh data folder: `setup` runs in the new world
// before the child starts, the run boots `scene` (the first scene when empty) and ends when
// `until` is active for the `count`-th time (or after `limit` game seconds); `done` says
// whether the run did what it should. Counters: game seconds per wall second, frames, and the
// peak resident memory.
template <class Setup, class Done>
void AutoplayRuns(benchmark::State& state, const char* folderName, const std::string& scene,
                  const char* until, int count, double limit, Setup setup, Done done, const char* failure) {
    double gameSeconds = 0, wallSeconds = 0, peak = 0;
    int frames = 0;
    bool reached = true;
    for (auto _ : state) {
        fs::path folder = FreshFolder(folderName);
        ResetPeakMemory();
        auto start = std::chrono::steady_clock::now();
        {
            engine::Engine e(Game(folder / "data"));
            engine::Graphics::SetDrawOnDemand(true);
            engine::ScreenshotRecorder shots;
            setup(folder, shots);
            game::Autoplay child({.age = 5});
            child.Start();
            if (scene.empty())
                e.Boot();
            else
                e.Boot(scene);
            engine::SceneWatch watch(until, count);
            while (e.time.unscaledTime < limit) {
                e.Step(kDt);
                ++frames;
                if (watch.Reached()) break;
            }
            reached = reached && watch.Reached() && done();
            gameSeconds += e.time.unscaledTime;
            child.Stop();
            e.NotifyQuit();
        }
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        peak = std::max(peak, PeakMemoryMiB());
        state.PauseTiming();
        fs::remove_all(folder);
        state.ResumeTiming();
    }
    if (!reached) state.SkipWithError(failure);
    state.counters["game_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kAvgIterations);
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.counters["x_realtime"] = wallSeconds > 0 ? gameSeconds / wallSeconds : 0;
    state.counters["peak_rss_MiB"] = peak;
}

// The demo run: the child of 5 plays from a fresh data folder until the map is active for the
// second time. Arg 1 also writes screenshots every second and records the sound, as the run
// with --screenshots and --record-audio does. Counters: game seconds per wall second, and the peak resident
// memory of the run.
void BM_GameAutoplayRun(benchmark::State& state) {
    const bool outputs = state.range(0) != 0;
    AutoplayRuns(
        state, "zb-bench-autoplay", "", "Map", 2, 240,
        [outputs](const fs::path& folder, engine::ScreenshotRecorder& shots) {
            if (!outputs) return;
            shots.Start((folder / "screenshots").string(), 1.0);
            if (engine::AudioMixer* m = engine::AudioMixer::Current())
                m->StartRecording((folder / "audio.wav").string());
        },
        [] { return true; }, "the autoplay did not come back to the map");
}
BENCHMARK(BM_GameAutoplayRun)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// One frame of a scene as it plays by itself, over the three seconds after its first one
// (the map left alone opens the next scene at six): arg 0 the logic alone (a headless run that
// nobody looks at), arg 1 drawn too. Story scenes the build list
// does not have yet are skipped, so the bench covers each one as it comes.
void BM_SceneFrame(benchmark::State& state, const char* scene) {
    const bool drawn = state.range(0) != 0;
    fs::path data = FreshFolder("zb-bench-scene");
    {
        engine::Engine e(Game(data));
        if (engine::SceneManager::GetBuildIndexByName(scene) < 0) {
            state.SkipWithError("not in the build list yet");
            return;
        }
        engine::Graphics::SetDrawOnDemand(!drawn);
        if (!e.Boot(scene)) {
            state.SkipWithError("the scene does not start");
            return;
        }
        for (int i = 0; i < 60; ++i)
            e.Step(kDt);
        for (auto _ : state)
            e.Step(kDt);
        state.counters["renderers"] = static_cast<double>(engine::Graphics::ActiveRenderers().size());
        state.counters["objects"] = static_cast<double>(e.objects.size());
        if (engine::SceneManager::GetActiveScene().name() != scene) state.SkipWithError("the scene moved on");
    }
    fs::remove_all(data);
}
const bool sceneFrames = [] {
    std::vector<std::string> names = {"MainMenu", "Map"};
    for (int i = 1; i <= 16; ++i)
        names.push_back("Scene" + std::to_string(i));
    for (const std::string& name : names)
        benchmark::RegisterBenchmark(("BM_SceneFrame/" + name).c_str(),
                                     [name](benchmark::State& st) { BM_SceneFrame(st, name.c_str()); })
            ->Arg(0)
            ->Arg(1)
            ->Iterations(180)
            ->Unit(benchmark::kMicrosecond);
    return true;
}();

// The birthday scene started directly, played by the child of 5 (the candles dragged, the
// magic points touched) until the map is active, as fast as the machine allows. Counters:
// game seconds per wall second, and the peak resident memory of the run.
void BM_Scene2Autoplay(benchmark::State& state) {
    AutoplayRuns(
        state, "zb-bench-scene2", "Scene2", "Map", 1, 300,
        [](const fs::path&, engine::ScreenshotRecorder&) { engine::PlayerPrefs::SetInt("controlSwipe", 0); },
        [] { return engine::PlayerPrefs::GetInt("Scene2_completed") == 1; },
        "the autoplay did not finish Scene2");
}
BENCHMARK(BM_Scene2Autoplay)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
