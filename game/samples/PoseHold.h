#pragma once
// Holds a character still in one moment of one skeleton animation, for the pose sheet: the
// animator, its skeleton link and the breathing layer are switched off, so what shows is the
// animation's own pose at `at` seconds.
#include <string>

#include "engine/core/Component.h"

namespace game {

class PoseHold : public engine::Component {
public:
    std::string animation = "Idle";
    float at = 0;
    void Start() override;
};

}  // namespace game
