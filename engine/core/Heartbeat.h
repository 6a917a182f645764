#pragma once
// A sign of life for sample scenes and smoke runs: every `interval` seconds of game time it
// counts a beat in the preference `key` (kept across runs) and logs it.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {

class Heartbeat : public Component {
public:
    std::string key = "Heartbeat.Beats";
    float interval = 1.0f;
    std::string message = "heartbeat";

    int beats() const { return beats_; }
    void OnEnable() override;
    void OnDisable() override;

private:
    Routine Beat();
    int beats_ = 0;
};

}  // namespace engine
