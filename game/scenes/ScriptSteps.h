#pragma once
// Steps the story scripts share: walk and wait, play a state and wait, a burst of an effect,
// and the ending that marks the scene completed and goes back to the map. Routines take
// their parameters by value.
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "game/core/PlayerController.h"
#include "game/core/PlayerTypes.h"

namespace game {

// Walks to the active object named `point` (or to `target`), waits until the walk ends, then
// faces `direction`.
engine::Routine WalkAndWait(engine::Ref<PlayerController> who, std::string point, WalkDirection direction);
engine::Routine WalkAndWait(engine::Ref<PlayerController> who, engine::Vector2 target,
                            WalkDirection direction);
// Plays `state` and waits while it is the current one (a one-shot state returns by itself).
engine::Routine PlayAndWait(engine::Ref<engine::Animator> anim, std::string state);
// A copy of `effect` at `at` that goes away `lifetime` seconds later; null without a template.
engine::GameObject* Burst(const engine::GameObject* effect, engine::Vector3 at, float lifetime);
// Stops a running effect's emission (children too) and removes it once its particles are gone.
void StopEffect(engine::GameObject* effect, float removeAfter);
// Marks the active scene completed and switches to the map.
void EndScene();

}  // namespace game
