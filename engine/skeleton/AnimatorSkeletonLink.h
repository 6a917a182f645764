#pragma once
// Lets a state-machine animator drive a skeleton: whenever the current state of one animator
// layer changes (or the state is played again from its start), the linked skeleton track plays
// the skeleton animation given for that state. Stepped in FramePhase::Animation after the
// animators and before the skeletons, so a state and its animation change in the same frame.
//
//   {"type": "AnimatorSkeletonLink", "layer": 0, "track": 0, "offsetParameter": "fandomOffset",
//    "states": [{"state": "Idle", "animation": "Idle"},
//               {"state": "MagicSwipe", "animation": "Magic", "loop": false}]}
//
// A state that the list does not name plays the skeleton animation of the same name, looping
// as the state's clip does; a state without any animation leaves the track as it is. With
// `offsetParameter` naming a float parameter (0..1), a looping animation starts at that share
// of its length, so characters sharing a rig do not move in step. With `followAnimatorSpeed`,
// the track runs at the animator's speed times the state's speed.
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/skeleton/SkeletonAnimation.h"

namespace engine {

struct SkeletonStateAnimation {
    std::string state;
    std::string animation;
    bool loop = true;
};

class AnimatorSkeletonLink : public Component {
public:
    Ref<Animator> animator;           // null: the animator on this object
    Ref<SkeletonAnimation> skeleton;  // null: the first skeleton on this object or below
    int layer = 0;
    int track = 0;
    std::vector<SkeletonStateAnimation> states;
    std::string offsetParameter;
    bool followAnimatorSpeed = true;

    // The skeleton animation and loop flag for a state; false when it has none.
    bool AnimationFor(const std::string& state, bool stateLoops, std::string& animation, bool& loop) const;
    // Brings the skeleton track in line with the animator (the module calls it each frame).
    void Sync();
    const std::string& playingState() const { return playing_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    Animator* ResolveAnimator();
    SkeletonAnimation* ResolveSkeleton();
    std::string playing_;
    float lastNormalized_ = 0;
    TrackEntryPtr entry_;
};

}  // namespace engine

template <>
struct engine::Record<engine::SkeletonStateAnimation> {
    static void Fields(FieldTable<SkeletonStateAnimation>& t) {
        t.Field("state", &SkeletonStateAnimation::state)
            .Field("animation", &SkeletonStateAnimation::animation)
            .Field("loop", &SkeletonStateAnimation::loop);
    }
};
