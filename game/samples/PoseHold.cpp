/*
 * Start silences the other components that would move the skeleton, then puts one looping
 * animation on track 0, at a chosen second, and stops its clock.
 */
#include "game/samples/PoseHold.h"

#include "engine/anim/Animator.h"
#include "engine/core/Reflection.h"
#include "engine/skeleton/AnimatorSkeletonLink.h"
#include "engine/skeleton/BreathAndBlink.h"
#include "engine/skeleton/SkeletonAnimation.h"

namespace game {

void PoseHold::Start() {
    if (auto* a = GetComponent<engine::Animator>()) a->SetEnabled(false);
    if (auto* l = GetComponent<engine::AnimatorSkeletonLink>()) l->SetEnabled(false);
    if (auto* b = GetComponent<engine::BreathAndBlink>()) b->SetEnabled(false);
    auto* s = GetComponentInChildren<engine::SkeletonAnimation>();
    if (!s) return;
    // Earlier tracks are dropped first, so that nothing mixes into the pose.
    s->state.ClearTracks();
    if (auto e = s->state.SetAnimation(0, animation, true)) e->trackTime = at;
    // With the clock at zero the track time stays where it was set: `at` = 1.5 keeps showing
    // second 1.5.
    s->timeScale = 0;
}

void RegisterPoseHold() {
    engine::RegisterComponent<PoseHold>("PoseHold", [](engine::FieldTable<PoseHold>& t) {
        t.Field("animation", &PoseHold::animation).Field("at", &PoseHold::at);
    });
}

}  // namespace game
