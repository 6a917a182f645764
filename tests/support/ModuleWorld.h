#pragma once
// A world with the engine modules on (tweens, animators, audio), a component whose colour
// they can drive, and a clock in fixed steps.
#include <cmath>
#include <filesystem>

#include "engine/core/Component.h"
#include "engine/render/Render.h"
#include "tests/support/TestWorld.h"

namespace testing_support {

// A colour target with no drawing behind it.
struct Tinted : engine::Component, engine::IColorable {
    engine::Color color = engine::Color::white();
    engine::Color GetColor() const override { return color; }
    void SetColor(engine::Color c) override { color = c; }
};

// contentDir empty: the default fixtures.
inline TestWorld ModuleWorld(std::filesystem::path contentDir = {}) {
    WorldOptions o;
    o.modules = true;
    o.contentDir = std::move(contentDir);
    return TestWorld(o);
}

// 20 frames a second: few frames per test, yet fine enough for the curves.
inline constexpr float kModuleDt = 0.05f;

// Frames of dt until `seconds` of game time have passed.
inline void Seconds(TestWorld& w, float seconds, float dt = kModuleDt) {
    w.Frames(static_cast<int>(std::lround(seconds / dt)), dt);
}

}  // namespace testing_support
