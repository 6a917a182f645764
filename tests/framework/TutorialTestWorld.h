#pragma once
// Worlds for the finger-hint tests: the game's own content (the real finger template), the
// engine modules on, and small helpers to read what the finger shows.
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "framework/tutorials/FingerTutorial.h"
#include "tests/support/TestWorld.h"

namespace tutorial_test {

using namespace framework::Zuno_Tutorials;
using engine::Vector3;
using testing_support::TestWorld;

constexpr float kDt = 1.0f / 60.0f;

inline testing_support::WorldOptions HintWorld() {
    testing_support::WorldOptions o;
    o.contentDir = testing_support::BuildContentDir();
    o.modules = true;
    return o;
}

inline void Seconds(TestWorld& w, float s) {
    w.Frames(static_cast<int>(std::lround(s / kDt)));
}

// The animation on the hand's track 0 ("" for none).
inline std::string Playing(Finger* f) {
    auto* s = f ? f->Skeleton() : nullptr;
    auto e = s ? s->state.GetCurrent(0) : nullptr;
    return e ? e->animationName() : "";
}

inline Vector3 At(const Finger* f) {
    return f->transform()->position();
}

inline bool Near(Vector3 a, Vector3 b, float tolerance = 1e-3f) {
    return Vector3::Distance(a, b) <= tolerance;
}

inline engine::Transform* Marker(const std::string& name, Vector3 at) {
    auto* g = engine::GameObject::Create(name);
    g->transform()->SetPosition(at);
    return g->transform();
}

}  // namespace tutorial_test
