/*
 * Keeps a pool of animated hand pointers for tutorials and plays skeleton clips on them.
 * FingerManager gives out a free finger or copies a new one from the template, and Release hides
 * it and makes it available again. Loading the template also hands its skeleton data to
 * FingerUtils, which measures the clip lengths, so lengths read before that are not yet measured.
 * Finger passes its animation requests on to FingerUtils::SetSkeletonAnimation, which plays one
 * clip or a pair in sequence.
 */
#include "framework/tutorials/Finger.h"

#include <array>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "framework/core/Routines.h"
#include "framework/tutorials/FingerTutorial.h"

namespace framework::Zuno_Tutorials {

using engine::Debug;

namespace {

// Indexed by the numeric value of FingerAnimations, so the order must follow that enumeration.
// "None" must stay last, because ToString falls back to the last entry for values out of range.
const std::array<std::string, 27> kAnimationNames = {
    "Tap_Down",
    "Tap",
    "Tap_Up",
    "Tap_Down_Idle",
    "Idle",
    "Zoom_In",
    "Zoom_Out",
    "Double_Tap",
    "Tap_Scaling",
    "Point_Up",
    "Point_Down",
    "Point_Left",
    "Point_Right",
    "Swipe_Up",
    "Swipe_Down",
    "Swipe_Left",
    "Swipe_Right",
    "Swipe_Up_Stationary",
    "Swipe_Down_Stationary",
    "Swipe_Left_Stationary",
    "Swipe_Right_Stationary",
    "Twist_ClockWise",
    "Twist_AntiClockWise",
    "Shake",
    "Clean",
    "Wipe",
    "None",
};
const std::array<std::string, 4> kDirectionNames = {"Up", "Down", "Left", "Right"};

// Turns None into an empty string, which SetSkeletonAnimation reads as "no clip"; the word "None"
// would be looked up as a real animation. The empty string is static because a reference to it is
// returned.
const std::string& NameOf(FingerAnimations a) {
    static const std::string empty;
    return a == FingerAnimations::None ? empty : ToString(a);
}

// An object marked for destruction can still be reached for a while, so both the component and its
// game object are checked before a finger is given out again.
bool Alive(const Finger* f) {
    return f && !f->IsDestroyPending() && f->gameObject() && !f->gameObject()->IsDestroyPending();
}

}  // namespace

const std::string& ToString(FingerAnimations a) {
    auto i = static_cast<size_t>(a);
    return kAnimationNames[i < kAnimationNames.size() ? i : kAnimationNames.size() - 1];
}

const std::string& ToString(Directions d) {
    // A negative value becomes a very large one in this cast, so the single upper bound catches it
    // as well. Unknown directions read as "Up".
    auto i = static_cast<size_t>(d);
    return kDirectionNames[i < kDirectionNames.size() ? i : 0];
}

// ---- Finger --------------------------------------------------------------------------

void Finger::Awake() {
    Skeleton();
    RememberPlacement();
}

void Finger::RememberPlacement() {
    // Recorded only once, before the first change of parent. A later reading could pick up values
    // adjusted to some tutorial's parent, and AttachTo would then restore those.
    if (placementKnown_) return;
    placementKnown_ = true;
    ownRotation_ = transform()->localRotation();
    ownScale_ = transform()->localScale();
}

engine::SkeletonAnimation* Finger::Skeleton() {
    // Looked up on first need and kept, so the calls work before Awake as well. The result is null
    // if no child has a skeleton.
    if (!skeleton) skeleton = GetComponentInChildren<engine::SkeletonAnimation>(true);
    return skeleton.get();
}

void Finger::Show() {
    gameObject()->SetActive(true);
}
void Finger::Hide() {
    gameObject()->SetActive(false);
}

void Finger::Pause() {
    if (auto* s = Skeleton()) s->timeScale = 0;
}

void Finger::Resume() {
    // Sets normal speed, not the speed from before Pause, so a custom time scale is lost.
    if (auto* s = Skeleton()) s->timeScale = 1;
}

void Finger::Release() {
    avaliable = true;
    // Leaving the parent matters for reuse: a finger still attached would be destroyed together
    // with the tutorial object that holds it.
    AttachTo(nullptr);
    Hide();
}

void Finger::Ocupy() {
    avaliable = false;
}

void Finger::AttachTo(engine::Transform* parent) {
    RememberPlacement();
    engine::Transform* t = transform();
    if (t->parent() == parent) return;
    if (parent) {
        t->SetParent(parent, true);
        return;
    }
    // The world position is read before detaching, because the parent change below keeps the local
    // values instead. Rotation and scale return to the finger's own: under a parent of scale 2 a
    // finger of scale 1 has local scale 0.5, which would otherwise stay and shrink it for its next
    // user.
    engine::Vector3 at = t->position();
    t->SetParent(nullptr, false);
    t->SetLocalRotation(ownRotation_);
    t->SetLocalScale(ownScale_);
    t->SetPosition(at);
}

void Finger::SetAnimation(FingerAnimations anim, FingerAnimations anim2, bool loop) {
    // Passing None as the second animation plays the first alone. `loop` applies to the last clip
    // that is given.
    FingerUtils::SetSkeletonAnimation(Skeleton(), NameOf(anim), NameOf(anim2), false, 0, 0, loop);
}

void Finger::SetAnimation(const std::string& anim, const std::string& anim2, bool loop) {
    FingerUtils::SetSkeletonAnimation(Skeleton(), anim, anim2, false, 0, 0, loop);
}

void RegisterFinger() {
    engine::RegisterComponent<Finger>("Finger", [](auto& t) {
        t.Field("skeleton", &Finger::skeleton).Field("avaliable", &Finger::avaliable);
    });
}

// ---- FingerManager -------------------------------------------------------------------

bool FingerManager::LoadTemplate() {
    State& s = state();
    s.fingerPrefab = engine::Resources::LoadTemplate(kFingerPrefabPath);
    if (!s.fingerPrefab) {
        // The error is logged once, and the flag also keeps CreateNewFinger from searching again
        // at each request. A call to Init still tries the template anew.
        if (!s.missingReported)
            Debug::LogError(std::string("FingerManager: no finger template at \"") + kFingerPrefabPath +
                            "\"; hints show nothing");
        s.missingReported = true;
        FingerUtils::Init(nullptr);
        return false;
    }
    auto* hand = s.fingerPrefab->GetComponentInChildren<engine::SkeletonAnimation>(true);
    FingerUtils::Init(hand ? hand->skeletonDataAsset : nullptr);
    return true;
}

void FingerManager::Init() {
    // Dropping the registry stops the tutorials nobody else holds.
    auto old = std::move(state().allTutorials);
    // The registry is emptied at once, but `old` holds the tutorials until the function returns,
    // so any that end then find an empty registry. Fingers already in the pool are kept.
    state().allTutorials.clear();
    LoadTemplate();
}

Finger* FingerManager::CreateNewFinger() {
    State& s = state();
    // Made on first use when no one called Init; a template known to be missing is not
    // looked for again.
    if (!s.fingerPrefab && (s.missingReported || !LoadTemplate())) return nullptr;
    engine::GameObject* copy = engine::Instantiate(s.fingerPrefab.get());
    if (!copy) return nullptr;
    auto* finger = copy->GetComponent<Finger>();
    if (!finger) finger = copy->AddComponent<Finger>();
    s.fingerList.push_back(finger);
    // Release brings the new copy to the pool's resting state, hidden and without a parent, but
    // also marks it available. Ocupy must follow, or the next request could receive the same
    // finger.
    finger->Release();
    finger->Ocupy();
    return finger;
}

Finger* FingerManager::GetAvaliableFinger() {
    auto& list = state().fingerList;
    for (size_t i = 0; i < list.size();) {
        Finger* f = list[i].get();
        if (!Alive(f)) {
            // Destroyed fingers are dropped during the search. The index stays put after an erase,
            // because the next finger has moved into this place.
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (f->isAvaliable()) {
            // Marked as taken before it is returned, so two tutorials cannot share it. It is still
            // hidden; the caller shows it and must Release it later.
            f->Ocupy();
            return f;
        }
        ++i;
    }
    return CreateNewFinger();
}

void FingerManager::Add(std::shared_ptr<FingerTutorial> tutorial) {
    state().allTutorials.push_back(std::move(tutorial));
}

void FingerManager::KillAll() {
    // The list is moved out before anything is stopped, so a Stop that changes the registry cannot
    // disturb this loop. The moved pointers also keep each tutorial alive through its own Stop.
    auto list = std::move(state().allTutorials);
    state().allTutorials.clear();
    for (auto& t : list)
        if (t) t->Stop();
}

// ---- FingerUtils ---------------------------------------------------------------------

void FingerUtils::Init(const std::shared_ptr<engine::SkeletonData>& data) {
    // Without data this call serves only to log the error, and the lengths keep their earlier
    // values. Otherwise one clip is measured per gesture: the swipe length comes from "Swipe_Up",
    // whatever the other directions last.
    if (!data) {
        GetAnimLength(nullptr, "");
        return;
    }
    *SWIPE_ANIM_LEENGTH = GetAnimLength(data, "Swipe_Up");
    *TAP_ANIM_LENGTH = GetAnimLength(data, "Tap");
    *TAP_DOWN_ANIM_LENGTH = GetAnimLength(data, "Tap_Down");
    *TAP_UP_ANIM_LENGTH = GetAnimLength(data, "Tap_Up");
    *SHAKE_ANIM_LENGTH = GetAnimLength(data, "Shake");
    *ZOOM_ANIM_LENGTH = GetAnimLength(data, "Zoom_In");
    *DOUBLE_TAP_ANIM_LENGTH = GetAnimLength(data, "Double_Tap");
    *TWIST_ANIM_LENGTH = GetAnimLength(data, "Twist_ClockWise");
    *POINT_ANIM_LENGTH = GetAnimLength(data, "Point_Up");
    *WIPE_ANIM_LENGTH = GetAnimLength(data, "Wipe");
}

float FingerUtils::GetAnimLength(const std::shared_ptr<engine::SkeletonData>& data, const std::string& name) {
    if (!data) {
        Debug::LogError(
            "Finger Manager Is Not Initialised. Call  \"FingerManager.Init()\" in the main thread once");
        return kMissingLength;
    }
    const auto* a = data->FindAnimation(name);
    if (!a) {
        Debug::LogError("FingerUtils: the finger has no animation \"" + name + "\"; its length is taken as " +
                        std::to_string(kMissingLength) + " s");
        // A missing clip yields a fixed length instead of a failure, so timing built on it still
        // gets a usable number.
        return kMissingLength;
    }
    return a->duration;
}

void FingerUtils::SetSkeletonAnimation(engine::SkeletonAnimation* anim, const std::string& clip1,
                                       const std::string& clip2, bool delay, float delayFrom, float delayTo,
                                       bool loop) {
    if (!anim) {
        Debug::LogError("SetAnimation: Anim is null");
        return;
    }
    if (delay) {
        float wait = engine::Random::Range(delayFrom, delayTo);
        // The delayed call holds a Ref and not the raw pointer, so it can notice that the skeleton
        // was destroyed during the wait.
        engine::Ref<engine::SkeletonAnimation> target = anim;
        DelayedCallHandler::Invoke(
            anim,
            [target, clip1, clip2] {
                // The hand went with its scene meanwhile: nothing to animate.
                if (target) SetSkeletonAnimation(target.get(), clip1, clip2, false, 0, 0, false);
            },
            wait, /*realtime=*/true, /*undestroyable=*/false);
        return;
    }
    // An empty first clip means nothing is played, even if a second one is given.
    if (clip1.empty()) return;
    // The first clip loops only when it is alone; looping it before a queued one would hold up the
    // sequence. "Tap_Down" with "Tap_Down_Idle" and `loop` set plays the first once and then
    // repeats the second.
    anim->state.SetAnimation(0, clip1, loop && clip2.empty());
    if (!clip2.empty()) anim->state.AddAnimation(0, clip2, loop, 0);
}

void FingerUtils::KillAndClear(const engine::tween::TweenPtr& tween) {
    // Only the tween is stopped: the pointer arrives as const, so the caller's copy stays set and
    // must be reset there if needed.
    if (tween && tween->IsActive()) tween->Kill(false);
}

void FingerUtils::KillAndClear(const engine::tween::SequencePtr& sequence) {
    // Passes true to Kill where the overload for tweens passes false. The overload follows the
    // declared type of the pointer, so a sequence held as a TweenPtr is stopped in the other way.
    if (sequence && sequence->IsActive()) sequence->Kill(true);
}

engine::TrackEntryPtr FingerUtils::SetAnimationAtRandomFrame(engine::AnimationState& state, int track,
                                                             const std::string& name, bool loop) {
    auto entry = state.SetAnimation(track, name, loop);
    // Starts somewhere between the beginning and the end of the clip, so several figures with the
    // same animation do not move in step.
    if (entry) entry->trackTime = engine::Random::Range(0.0f, entry->duration());
    return entry;
}

}  // namespace framework::Zuno_Tutorials
