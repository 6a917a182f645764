#pragma once
// Steps of the story scripts beside Speak (Scene1.h): each is a routine that a script runs as a
// nested step (`co_yield Nested(QueueLine(...))`), or a plain call. Routines take their
// parameters by value.
#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "game/core/PlayerTypes.h"

namespace game {

class PlayerController;

// A routine as a nested step of the one that yields it.
engine::YieldInstruction Nested(engine::Routine routine);
// The pointer's place in the world through the main camera (the origin without a camera).
engine::Vector2 PointerWorld();
// Switches the 2-D collider of an object (of a component's object) on or off: a dragged piece
// takes no taps while it flies.
void SetCollider(engine::GameObject* g, bool enabled);
inline void SetCollider(engine::Component* c, bool enabled) {
    SetCollider(c ? c->gameObject() : nullptr, enabled);
}
// One frame of a dragged object following the finger: it moves `speed` × frame time of the way
// to the pointer, keeping its depth.
void FollowPointer(engine::Transform* what, float speed);
// The dialogue queue is cleared, the character queues the line and the step waits while the
// character is talking.
engine::Routine QueueLine(engine::Ref<PlayerController> who, std::string line);
// Walks to the active point named `point` (changing size towards `scale` × the default size on
// the way; a scale of 0 walks at the default size), waits until the character arrives and
// stops with the given facing.
engine::Routine WalkTo(engine::Ref<PlayerController> who, std::string point, WalkDirection facing,
                       float scale = 0);
// Walks to the active object named `point` (or to `target`), waits until the walk ends (a frame
// at least), then faces `direction`.
engine::Routine WalkAndWait(engine::Ref<PlayerController> who, std::string point, WalkDirection direction);
engine::Routine WalkAndWait(engine::Ref<PlayerController> who, engine::Vector2 target,
                            WalkDirection direction);
// Plays the state on the animator and waits while it is the current one (`frameFirst`: waits
// one frame before testing, so a state that only starts next frame is waited for).
engine::Routine PlayAndWait(engine::Ref<engine::Animator> anim, std::string state, bool frameFirst = false);
// Moves the object's scale towards `target` by `speed` × frame time per axis until it is
// exactly the target; the depth scale is kept, so children never see a singular matrix.
engine::Routine ScaleTowards(engine::Ref<engine::Transform> what, engine::Vector3 target, float speed);
// A copy of the effect template at `position` with identity rotation, removed after `life`
// seconds; null without a template.
engine::GameObject* Burst(const engine::GameObject* effect, engine::Vector3 position, float life);
// Stops a running effect's emission (children too) and removes it once its particles are gone.
void StopEffect(engine::GameObject* effect, float removeAfter);
// Marks the active scene completed and switches to the map.
void EndScene();

}  // namespace game
