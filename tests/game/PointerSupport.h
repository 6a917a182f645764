#pragma once
// A test's finger on world points, through the main camera: press, move and lift, each landing
// in the next frame's input.
#include "engine/core/Input.h"
#include "engine/render/Render.h"
#include "tests/support/TestWorld.h"

namespace game_test {

inline engine::Vector2 ScreenOf(engine::Vector2 world) {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return {};
    engine::Vector3 p = cam->WorldToScreenPoint({world.x, world.y, 0});
    return {p.x, p.y};
}

inline void Press(testing_support::TestWorld& w, engine::Vector2 world) {
    w->input.Queue(engine::InputEvent(engine::InputEvent::PointerDown, ScreenOf(world)));
}
inline void MoveTo(testing_support::TestWorld& w, engine::Vector2 world) {
    w->input.Queue(engine::InputEvent(engine::InputEvent::PointerMove, ScreenOf(world)));
}
inline void Lift(testing_support::TestWorld& w, engine::Vector2 world) {
    w->input.Queue(engine::InputEvent(engine::InputEvent::PointerUp, ScreenOf(world)));
}
// A tap: pressed for a frame, lifted in the next.
inline void TapAt(testing_support::TestWorld& w, engine::Vector2 world, float dt = 1.0f / 60.0f) {
    Press(w, world);
    w.Frames(1, dt);
    Lift(w, world);
    w.Frames(1, dt);
}
// Pressed at `from`, moved in `frames` even steps to `to`, lifted there.
inline void DragAlong(testing_support::TestWorld& w, engine::Vector2 from, engine::Vector2 to, int frames) {
    Press(w, from);
    w.Frames(1);
    for (int i = 1; i <= frames; ++i) {
        MoveTo(w, engine::Vector2::Lerp(from, to, static_cast<float>(i) / static_cast<float>(frames)));
        w.Frames(1);
    }
    Lift(w, to);
    w.Frames(1);
}

}  // namespace game_test
