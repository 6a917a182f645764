// A software-rendered 1280x720 frame of a busy scene: 500 sprites (target: under 4 ms in a
// release build).
#include <benchmark/benchmark.h>

#include "engine/samples/SampleCanvas.h"

#include <random>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/OffscreenBackend.h"
#include "engine/render/Render.h"

namespace {

// A 64x64 round shape with a soft edge, like the game's art: most pixels opaque, an
// anti-aliased rim, transparent corners.
std::shared_ptr<engine::Texture2D> RoundArt() {
    auto t = std::make_shared<engine::Texture2D>(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            float dx = (x + 0.5f) / 32.0f - 1.0f, dy = (y + 0.5f) / 32.0f - 1.0f;
            float d = std::sqrt(dx * dx + dy * dy);
            float a = engine::Mathf::Clamp01((1.0f - d) * 16.0f);
            t->SetPixel32(x, y,
                          engine::Color32(230, static_cast<uint8_t>(120 + y), 90, engine::Color::ToByte(a)));
        }
    t->Apply();
    return t;
}

void BuildScene(int sprites) {
    using namespace engine;
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform()->SetPosition({0, 0, -10});
    cam->AddComponent<Camera>()->orthographicSize = 5;
    auto sprite = Sprite::Create(RoundArt(), Rect(0, 0, 64, 64));
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(-8.5f, 8.5f), y(-4.7f, 4.7f), s(0.5f, 1.5f), c(0.6f, 1.0f);
    for (int i = 0; i < sprites; ++i) {
        GameObject* g = GameObject::Create("Sprite");
        g->transform()->SetPosition({x(rng), y(rng), 0});
        float k = s(rng);
        g->transform()->SetLocalScale({k, k, 1});
        if (i % 10 == 0) g->transform()->SetEulerAngles({0, 0, 25.0f * static_cast<float>(i % 7)});
        if (i % 4 == 0) g->transform()->SetEulerAngles({0, 180, 0});  // characters facing left
        auto* r = g->AddComponent<SpriteRenderer>();
        r->sprite = sprite;
        r->color = Color(c(rng), c(rng), c(rng), 1);
        r->sortingOrder = i % 5;
    }
}

// The interface over the scene (canvas, images, texts, buttons, toggles), so the same frame
// measures world and interface together.
void BuildInterface(int widgets) {
    engine::ui::BuildSampleCanvas(widgets);
}

void BM_RenderSoftwareFrame(benchmark::State& state) {
    engine::EngineOptions o;
    o.headless = true;
    o.width = 1280;
    o.height = 720;
    o.contentDir = ZB_BENCH_CONTENT_DIR;
    engine::Engine e(o);
    if (state.range(1) > 0)
        static_cast<engine::SdlBackend*>(engine::Graphics::backend())
            ->SetDrawThreads(static_cast<int>(state.range(1)));
    BuildScene(static_cast<int>(state.range(0)));
    BuildInterface(50);
    e.Step(1.0f / 60.0f);  // textures uploaded once, as in a running game
    for (auto _ : state)
        e.Step(1.0f / 60.0f);
    state.counters["sprites"] = static_cast<double>(state.range(0));
}
// Second argument: drawing threads (0: the backend's default, a quarter of the cores, 1 to 4).
BENCHMARK(BM_RenderSoftwareFrame)->Args({500, 0})->Args({500, 1})->Unit(benchmark::kMillisecond);

}  // namespace

namespace {
// The off-screen backend alone: 450 upright, untinted sprite quads of 23 to 69 pixels.
void BM_RenderBackendQuads(benchmark::State& state) {
    std::string error;
    auto be = engine::OffscreenBackend::Create(1280, 720, error);
    be->SetDrawThreads(static_cast<int>(state.range(0)));
    auto art = RoundArt();
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(0, 1240), y(0, 680), s(23, 69);
    struct Q {
        float x, y, s;
    };
    std::vector<Q> qs;
    for (int i = 0; i < 450; ++i)
        qs.push_back({x(rng), y(rng), s(rng)});
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    for (auto _ : state) {
        be->Begin(engine::Color::black());
        for (auto& q : qs) {
            engine::Vertex v[4] = {{{q.x, q.y}, engine::Color::white(), {0, 0}},
                                   {{q.x + q.s, q.y}, engine::Color::white(), {1, 0}},
                                   {{q.x + q.s, q.y + q.s}, engine::Color::white(), {1, 1}},
                                   {{q.x, q.y + q.s}, engine::Color::white(), {0, 1}}};
            be->DrawGeometry(art.get(), v, 4, idx, 6);
        }
        be->End();
    }
}
BENCHMARK(BM_RenderBackendQuads)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
}  // namespace
