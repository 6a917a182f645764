#pragma once
// The primary pointer's press, handed to one reader once. A task that polls the pointer from a
// routine or a per-frame hook holds its own PressOnce: polled once a frame it sees every press
// (the engine never lets two presses of the pointer land in one frame), and polled again in
// the same frame (a routine resumed twice, a nested step that ended at once, fixed steps) it
// does not see that press a second time.
#include "engine/core/Transform.h"

namespace game {

class PressOnce {
public:
    // True when the primary pointer went down this frame and this reader has not taken it.
    bool Take();
    // Takes the press and gives the transform under it (StaticParams::InputMethod), or null
    // when there is no press to take or nothing lies under it.
    engine::Transform* TakeHit();

private:
    long long frame_ = -1;
};

}  // namespace game
