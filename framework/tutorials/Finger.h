#pragma once
// The hint finger: a skeletal hand made from the template "FingerTutorial/Prefabs/FingerPrefab",
// pooled by FingerManager so that several hints can run at once, and the shared helpers of the
// gesture primitives (animation lengths, setting animations on the hand).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Statics.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/tween/Tween.h"

namespace framework::Zuno_Tutorials {

class FingerTutorial;

// The hand's animations; a value names its animation by its enumerator name.
enum class FingerAnimations {
    Tap_Down = 0,
    Tap = 1,
    Tap_Up = 2,
    Tap_Down_Idle = 3,
    Idle = 4,
    Zoom_In = 5,
    Zoom_Out = 6,
    Double_Tap = 7,
    Tap_Scaling = 8,
    Point_Up = 9,
    Point_Down = 10,
    Point_Left = 11,
    Point_Right = 12,
    Swipe_Up = 13,
    Swipe_Down = 14,
    Swipe_Left = 15,
    Swipe_Right = 16,
    Swipe_Up_Stationary = 17,
    Swipe_Down_Stationary = 18,
    Swipe_Left_Stationary = 19,
    Swipe_Right_Stationary = 20,
    Twist_ClockWise = 21,
    Twist_AntiClockWise = 22,
    Shake = 23,
    Clean = 24,
    Wipe = 25,
    None = 26,  // no animation
};
const std::string& ToString(FingerAnimations a);

enum class Directions { Up = 0, Down = 1, Left = 2, Right = 3 };
const std::string& ToString(Directions d);

class Finger : public engine::Component {
public:
    engine::Ref<engine::SkeletonAnimation> skeleton;  // track 0 is the only track used
    bool avaliable = true;                            // free in the pool
    bool isAvaliable() const { return avaliable; }

    void Show();
    void Hide();
    // The hand's time scale: 0 freezes it, 1 plays.
    void Pause();
    void Resume();
    // Free and hidden, back at the scene root with its own placement if a hint made it a child.
    void Release();
    void Ocupy();
    // `anim2` None: no second animation.
    void SetAnimation(FingerAnimations anim, FingerAnimations anim2, bool loop);
    void SetAnimation(const std::string& anim, const std::string& anim2, bool loop);
    // Makes the finger a child of `parent` keeping its world placement; null puts it back at
    // the scene root with the placement it was made with.
    void AttachTo(engine::Transform* parent);

    engine::SkeletonAnimation* Skeleton();
    void Awake() override;

private:
    void RememberPlacement();
    bool placementKnown_ = false;
    engine::Quaternion ownRotation_;
    engine::Vector3 ownScale_{1, 1, 1};
};

class FingerManager {
public:
    static constexpr const char* kFingerPrefabPath = "FingerTutorial/Prefabs/FingerPrefab";

    // Loads the finger template, empties the tutorial registry and reads the animation lengths.
    static void Init();
    // A new finger from the template, occupied; null (with an error) without a template.
    static Finger* CreateNewFinger();
    // The first free living finger, occupied; a new one when none is free; null without a template.
    static Finger* GetAvaliableFinger();
    static void Add(std::shared_ptr<FingerTutorial> tutorial);
    // Stops every registered tutorial and empties the registry.
    static void KillAll();

    static engine::GameObject* fingerPrefab() { return state().fingerPrefab.get(); }
    static const std::vector<engine::Ref<Finger>>& fingerList() { return state().fingerList; }
    static const std::vector<std::shared_ptr<FingerTutorial>>& allTutorials() { return state().allTutorials; }

private:
    struct State {
        engine::Ref<engine::GameObject> fingerPrefab;
        bool missingReported = false;
        std::vector<engine::Ref<Finger>> fingerList;
        std::vector<std::shared_ptr<FingerTutorial>> allTutorials;
    };
    static State& state() { return *state_; }
    static bool LoadTemplate();
    static inline engine::Static<State> state_;
};

class FingerUtils {
public:
    // Lengths in seconds of the hand's animations, read by Init.
    static inline engine::Static<float> SWIPE_ANIM_LEENGTH{1.0f};  // "Swipe_Up"
    static inline engine::Static<float> TAP_ANIM_LENGTH{1.0f};     // "Tap"
    static inline engine::Static<float> TAP_DOWN_ANIM_LENGTH{1.0f};
    static inline engine::Static<float> TAP_UP_ANIM_LENGTH{1.0f};
    static inline engine::Static<float> SHAKE_ANIM_LENGTH{1.0f};
    static inline engine::Static<float> ZOOM_ANIM_LENGTH{1.0f};  // "Zoom_In"
    static inline engine::Static<float> DOUBLE_TAP_ANIM_LENGTH{1.0f};
    static inline engine::Static<float> TWIST_ANIM_LENGTH{1.0f};  // "Twist_ClockWise"
    static inline engine::Static<float> POINT_ANIM_LENGTH{1.0f};  // "Point_Up"
    static inline engine::Static<float> WIPE_ANIM_LENGTH{1.0f};
    // A duration that never ends in practice (the C library owns the name INFINITY).
    static constexpr float INFINITY_SECONDS = 1000.0f;
    // What a length falls back to when the hand lacks the animation.
    static constexpr float kMissingLength = 1.0f;

    static void Init(const std::shared_ptr<engine::SkeletonData>& data);
    // The named animation's length; the fallback (with an error) when it cannot be read.
    static float GetAnimLength(const std::shared_ptr<engine::SkeletonData>& data, const std::string& name);
    // Track 0: `clip1` (looping only with `loop` and no `clip2`), then `clip2` queued after it.
    // With `delay`, all of it happens after a random real-time wait in [delayFrom, delayTo]
    // and without looping.
    static void SetSkeletonAnimation(engine::SkeletonAnimation* anim, const std::string& clip1,
                                     const std::string& clip2, bool delay, float delayFrom, float delayTo,
                                     bool loop);
    // Kills without completing. A sequence is asked to complete first (values only: kills
    // never run callbacks, so this never re-enters whoever made the sequence).
    static void KillAndClear(const engine::tween::TweenPtr& tween);
    static void KillAndClear(const engine::tween::SequencePtr& sequence);
    static engine::TrackEntryPtr SetAnimationAtRandomFrame(engine::AnimationState& state, int track,
                                                           const std::string& name, bool loop);

    template <class T>
    static std::vector<T> Copy(const std::vector<T>& v) {
        return v;
    }
    template <class T>
    static std::vector<T> CopyArray(const std::vector<T>& v) {
        return v;
    }
    template <class T>
    static std::vector<T> CopyList(const std::vector<T>& v) {
        return v;
    }
    // A Fisher–Yates shuffled copy: from the last element down, element i swaps with a
    // uniformly chosen one among 0 … i.
    template <class T>
    static std::vector<T> Shuffle(const std::vector<T>& v) {
        std::vector<T> out(v);
        for (int i = static_cast<int>(out.size()) - 1; i >= 0; --i) {
            int k = engine::Random::Range(0, i + 1);
            std::swap(out[static_cast<size_t>(i)], out[static_cast<size_t>(k)]);
        }
        return out;
    }
};

}  // namespace framework::Zuno_Tutorials
