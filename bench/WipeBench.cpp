// Scene10 of the built game, headless at 1280×720, while the finger rubs the dust in circles
// (the same pixels again and again, so the picture never comes clean and every frame stamps
// the brush, counts the mask and moves the sponge with its foam).
//   BM_Scene10RubbingFrame/0  a frame as headless runs step it, drawn only when looked at
//                             (target: under 1 ms)
//   BM_Scene10RubbingFrame/1  the same frame drawn as well, the dust rebuilt through the
//                             changed mask
//   BM_Scene10RubbingFrame/2  drawn, the finger held still (the mask unchanged, the dust
//                             not rebuilt): what /1 costs more is the rubbing's share
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>

#include "GameRun.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/render/Render.h"
#include "game/scenes/Wiping.h"

namespace {

using namespace bench_game;

engine::Vector2 Screen(engine::Vector2 world) {
    engine::Vector3 p = engine::Camera::main()->WorldToScreenPoint({world.x, world.y, 0});
    return {p.x, p.y};
}

void BM_Scene10RubbingFrame(benchmark::State& state) {
    const bool drawn = state.range(0) != 0, still = state.range(0) == 2;
    fs::path data = FreshFolder("zb-bench-wipe");
    const engine::EngineOptions o = Game(data);
    {
        engine::Engine e(o);
        engine::Graphics::SetDrawOnDemand(!drawn);
        e.Boot("Scene10");
        game::MaskCamera* mask = nullptr;
        while (e.time.unscaledTime < 30 && !(mask && mask->isGameStarted)) {
            e.Step(kDt);
            mask = game::MaskCamera::Instance->get();
        }
        if (!mask || !mask->isGameStarted) {
            state.SkipWithError("the wiping did not start");
            return;
        }
        engine::Bounds b = mask->dust->GetComponent<engine::SpriteRenderer>()->bounds();
        engine::Vector2 c{b.center.x, b.center.y};
        double angle = 0;
        e.input.Queue(
            engine::InputEvent(engine::InputEvent::PointerDown, Screen(c + engine::Vector2(0.6f, 0))));
        e.Step(kDt);
        auto frame = [&] {
            if (!still) angle += 0.15;
            engine::Vector2 p = c + engine::Vector2(0.6f * static_cast<float>(std::cos(angle)),
                                                    0.6f * static_cast<float>(std::sin(angle)));
            e.input.Queue(engine::InputEvent(engine::InputEvent::PointerMove, Screen(p)));
            e.Step(kDt);
        };
        for (int i = 0; i < 60; ++i)
            frame();  // the circle is open and the foam runs
        mask->count = 0;
        for (auto _ : state)
            frame();
        if (mask->isTaskCompleted) state.SkipWithError("the dust came clean; the frames measured less");
        state.counters["mask_share"] = game::MaskCamera::CleaningPercent(*mask->mask());
        state.counters["holes_per_frame"] =
            benchmark::Counter(static_cast<double>(mask->count), benchmark::Counter::kAvgIterations);
    }
    fs::remove_all(data);
}
BENCHMARK(BM_Scene10RubbingFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
