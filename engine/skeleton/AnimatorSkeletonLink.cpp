/*
 * Starts a skeleton animation whenever the current state of one animator layer changes or
 * restarts. A system walks the enabled links each frame and calls Sync, which compares the state's
 * name and normalized time with those of the last call. The entry it starts is kept, so later
 * frames can adjust its speed without starting it again.
 */
#include "engine/skeleton/AnimatorSkeletonLink.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Statics.h"

namespace engine {

namespace {
Static<std::vector<AnimatorSkeletonLink*>> g_links;
}  // namespace

bool AnimatorSkeletonLink::AnimationFor(const std::string& state, bool stateLoops, std::string& animation,
                                        bool& loop) const {
    // The first match wins, so a later duplicate of a state has no effect. A listed state with an
    // empty animation returns false and does not fall back to its own name.
    for (const SkeletonStateAnimation& s : states)
        if (s.state == state) {
            animation = s.animation;
            loop = s.loop;
            return !animation.empty();
        }
    animation = state;
    loop = stateLoops;
    return !state.empty();
}

Animator* AnimatorSkeletonLink::ResolveAnimator() {
    if (!animator) animator = GetComponent<Animator>();
    return animator.get();
}

SkeletonAnimation* AnimatorSkeletonLink::ResolveSkeleton() {
    if (!skeleton) skeleton = GetComponentInChildren<SkeletonAnimation>(true);
    return skeleton.get();
}

void AnimatorSkeletonLink::Sync() {
    Animator* a = ResolveAnimator();
    SkeletonAnimation* s = ResolveSkeleton();
    if (!a || !s || !s->skeletonDataAsset || !a->isActiveAndEnabled()) return;
    AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(layer);
    if (info.name.empty()) return;
    // A state played again from its start replays its animation.
    bool restarted = info.name == playing_ && info.normalizedTime + 1e-4f < lastNormalized_;
    // Stored on every call that gets this far, since the restart test compares with the previous
    // one: the same name going from 0.9 to 0.1 is a restart.
    lastNormalized_ = info.normalizedTime;
    if (info.name != playing_ || restarted) {
        // Recorded before the lookup, so a state without an animation is looked up once and not
        // every frame.
        playing_ = info.name;
        std::string name;
        bool loop = true;
        // FindAnimation is asked first because SetAnimation logs an error for an unknown name.
        if (AnimationFor(info.name, info.loop, name, loop) && s->skeletonDataAsset->FindAnimation(name)) {
            entry_ = s->state.SetAnimation(track, name, loop);
            if (entry_ && loop && !offsetParameter.empty() && a->HasParameter(offsetParameter)) {
                float share = a->GetFloat(offsetParameter);
                // Wraps the value into 0..1: 1.25 becomes 0.25 and -0.25 becomes 0.75. In a 2
                // second animation, 0.25 then starts at 0.5 s.
                share -= std::floor(share);
                entry_->trackTime = share * entry_->animationEnd();
            }
        }
    }
    if (entry_ && followAnimatorSpeed) entry_->timeScale = a->speed * info.speed;
}

void AnimatorSkeletonLink::OnEnable() {
    g_links->push_back(this);
}

void AnimatorSkeletonLink::OnDisable() {
    auto& list = *g_links;
    // Nulled and not erased, because this can run during the system's walk, where erasing would
    // shift the next link into the current index and skip it.
    std::replace(list.begin(), list.end(), this, static_cast<AnimatorSkeletonLink*>(nullptr));
}

void RegisterAnimatorSkeletonLink() {
    RegisterComponent<AnimatorSkeletonLink>("AnimatorSkeletonLink", [](FieldTable<AnimatorSkeletonLink>& t) {
        t.Field("animator", &AnimatorSkeletonLink::animator)
            .Field("skeleton", &AnimatorSkeletonLink::skeleton)
            .Field("layer", &AnimatorSkeletonLink::layer)
            .Field("track", &AnimatorSkeletonLink::track)
            .Field("states", &AnimatorSkeletonLink::states)
            .Field("offsetParameter", &AnimatorSkeletonLink::offsetParameter)
            .Field("followAnimatorSpeed", &AnimatorSkeletonLink::followAnimatorSpeed);
    });
    RegisterEngineModule({
        "skeleton-link",
        32,
        [](Engine& e) {
            // After the animators (order 0), before the skeletons advance (order 10).
            e.AddSystem(
                FramePhase::Animation,
                [] {
                    auto& list = *g_links;
                    // The size is read anew each time, since a link enabled during the walk is
                    // appended to this list.
                    for (size_t i = 0; i < list.size(); ++i) {
                        AnimatorSkeletonLink* l = list[i];
                        if (!l || !l->isActiveAndEnabled()) continue;
                        Guarded([&] { l->Sync(); });
                    }
                    std::erase(list, static_cast<AnimatorSkeletonLink*>(nullptr));
                },
                5);
        },
        nullptr,
    });
}

}  // namespace engine
