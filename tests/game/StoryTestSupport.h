#pragma once
// Touching world objects in the built story scenes as a child would: taps and drags at the
// screen points of world positions, stepped frame by frame.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Render.h"
#include "tests/support/TestWorld.h"

namespace story_test {

inline engine::Vector2 Screen(engine::Vector3 world) {
    engine::Vector3 p = engine::Camera::main()->WorldToScreenPoint(world);
    return {p.x, p.y};
}

// The middle of what can be touched of an object (its collider, else its position).
inline engine::Vector3 Middle(const engine::GameObject* g) {
    if (auto* c = g->GetComponent<engine::Collider2D>()) return c->bounds().center;
    return g->transform()->position();
}

inline void Press(testing_support::TestWorld& w, engine::Vector3 world, int button = 0) {
    w->input.Queue(
        engine::InputEvent(engine::InputEvent::PointerDown, Screen(world), engine::KeyCode::None, button));
    w.Frames(1);
}
inline void Release(testing_support::TestWorld& w, engine::Vector3 world, int button = 0) {
    w->input.Queue(
        engine::InputEvent(engine::InputEvent::PointerUp, Screen(world), engine::KeyCode::None, button));
    w.Frames(1);
}
inline void Tap(testing_support::TestWorld& w, engine::Vector3 world, int button = 0) {
    Press(w, world, button);
    Release(w, world, button);
}
inline void Tap(testing_support::TestWorld& w, const engine::GameObject* g) {
    Tap(w, Middle(g));
}

// Presses at `from`, moves to `to` over `frames` frames and lets go there.
inline void Drag(testing_support::TestWorld& w, engine::Vector3 from, engine::Vector3 to, int frames = 30) {
    Press(w, from);
    for (int i = 1; i <= frames; ++i) {
        float t = static_cast<float>(i) / frames;
        engine::Vector3 p = from + (to - from) * t;
        w->input.Queue(engine::InputEvent(engine::InputEvent::PointerMove, Screen(p)));
        w.Frames(1);
    }
    Release(w, to);
}

inline void Seconds(testing_support::TestWorld& w, float s) {
    w.Frames(static_cast<int>(s * 60.0f + 0.5f));
}

}  // namespace story_test
