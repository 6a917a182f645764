/*
 * Hands out a press by remembering the frame of the last one taken; TakeHit looks for a hit only
 * after Take succeeds.
 */
#include "game/core/PressOnce.h"

#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "game/core/StaticParams.h"

namespace game {

bool PressOnce::Take() {
    if (!engine::Input::GetMouseButtonDown(0)) return false;
    long long frame = engine::Time::frameCount();
    if (frame == frame_) return false;
    frame_ = frame;
    return true;
}

engine::Transform* PressOnce::TakeHit() {
    return Take() ? StaticParams::InputMethod() : nullptr;
}

}  // namespace game
