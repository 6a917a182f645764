#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"

using namespace engine;
using namespace engine::tween;

namespace {
constexpr int kTweens = 5000;
constexpr float kFrame = 1.0f / 60.0f;

EngineOptions Quiet() {
    EngineOptions o;
    o.loadModules = false;  // only the tweens are measured; the frame calls them directly
    return o;
}
}  // namespace

// One frame of 5,000 running number tweens (eased, yoyo, endless) writing through setters.
static void BM_Tweens5000Floats(benchmark::State& state) {
    Engine e(Quiet());
    std::vector<float> values(kTweens);
    for (int i = 0; i < kTweens; ++i)
        Tween::Float(0, 1, 1.0f + static_cast<float>(i % 7) * 0.1f, [&values, i](float v) { values[i] = v; })
            ->SetLoops(-1, LoopType::Yoyo)
            ->SetEase(Ease::InOutSine);
    for (auto _ : state) {
        Tweens::Update(kFrame, kFrame);
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["tweens"] = Tweens::TotalPlayingTweens();
}
BENCHMARK(BM_Tweens5000Floats)->Unit(benchmark::kMicrosecond);

// One frame of 5,000 running move tweens, one per object, owned by their objects.
static void BM_Tweens5000Moves(benchmark::State& state) {
    Engine e(Quiet());
    std::vector<GameObject*> objects;
    for (int i = 0; i < kTweens; ++i) {
        GameObject* g = GameObject::Create("Mover");
        objects.push_back(g);
        Tween::Move(g->transform(), {static_cast<float>(i % 50), 3, 0}, 2)
            ->SetLoops(-1, LoopType::Yoyo)
            ->SetEase(Ease::OutQuad)
            ->SetTarget(g);
    }
    for (auto _ : state)
        Tweens::Update(kFrame, kFrame);
    state.counters["tweens"] = Tweens::TotalPlayingTweens();
    for (GameObject* g : objects)
        DestroyImmediate(g);
}
BENCHMARK(BM_Tweens5000Moves)->Unit(benchmark::kMicrosecond);
