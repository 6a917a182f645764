#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

// One frame of the virtual mixer with 32 voices: a mix of pitches (resampled), volumes and
// loops, the load of a busy story scene. Target: well under 0.2 ms in a release build.
static void BM_MixerFrame32Voices(benchmark::State& state) {
    engine::EngineOptions o;
    o.loadModules = false;
    engine::Engine e(o);
    std::vector<int16_t> tone(44100 * 2);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<int16_t>(8000 * std::sin(i * 0.031));
    auto clip = engine::AudioClip::Create("tone", tone);
    for (int i = 0; i < 32; ++i) {
        auto* s = engine::GameObject::Create("S")->AddComponent<engine::AudioSource>();
        s->clip = clip;
        s->loop = true;
        s->volume = 0.5f + 0.01f * i;
        s->pitch = i % 4 == 0 ? 1.0f : 0.8f + 0.02f * i;
        s->Play();
    }
    engine::AudioMixer* m = engine::AudioMixer::Current();
    for (auto _ : state) {
        m->Advance(1.0 / 60.0);
        benchmark::DoNotOptimize(m->LastMix().data());
    }
    state.counters["voices"] = m->voiceCount();
}
BENCHMARK(BM_MixerFrame32Voices)->Unit(benchmark::kMicrosecond);
