#pragma once
// Gesture primitives: one movement of the hint finger each (a tap, a drag along a path, a
// swipe…). A primitive knows where the gesture happens, picks the hand's animation and builds
// the tween that places, moves and times the finger. Most tweens are only clocks: one loop
// lasts one cycle of the hand's looping animation, and their loops and callbacks drive the
// chaining of a FingerTutorial.
//
//   auto tap = std::make_shared<Tap>(button->transform(), true)->SetLoops(-1);
//   auto hint = std::make_shared<FingerTutorial>(tap);
//
// Primitives are made with std::make_shared (their tweens call back through weak handles).
// Builders return the primitive itself, typed as its own class, so calls chain. Every tween of
// a primitive has the finger as its owner: it dies, silently, with the finger.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "framework/tutorials/Finger.h"

namespace framework::Zuno_Tutorials {

using engine::tween::Ease;
using engine::tween::LoopType;
using engine::tween::PathMode;
using engine::tween::PathType;

enum class RotationType { ClockWise = 0, CounterClockWise = 1 };
const std::string& ToString(RotationType r);
enum class ZoomType { In = 0, Out = 1 };
const std::string& ToString(ZoomType z);

// Options and callbacks a primitive gives each tween it builds.
struct TweenParams {
    std::function<void()> onStart, onUpdate, onStepComplete, onComplete;
    std::function<void(int)> onWaypointChange;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::Linear;
    bool unscaledTime = false;
    float delay = 0;
    bool speedBased = false;
    engine::Ref<Finger> target;  // the owner: the tween dies with it

    void ApplyTo(const engine::tween::TweenPtr& t) const;
    // Also the way-point callback.
    void ApplyTo(const engine::tween::ValueTweenPtr& t) const;
};

class TutorialPrimitiveBase : public std::enable_shared_from_this<TutorialPrimitiveBase> {
public:
    using Callback = std::function<void()>;
    using CallbackList = std::vector<Callback>;

    CallbackList onStartCallbacks, onCompleteCallbacks, onStepCompleteCallbacks, onPauseCallbacks,
        onUpdateCallbacks, onWaypointChangeCallbacks;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    float duration = 1.0f;
    float delay = 0;
    Ease ease = Ease::Linear;
    bool speedBased = false;
    bool unscaledTime = false;  // false: the tween follows the game's time scale
    engine::Ref<Finger> finger;

    TutorialPrimitiveBase() = default;
    TutorialPrimitiveBase(const TutorialPrimitiveBase&) = delete;
    TutorialPrimitiveBase& operator=(const TutorialPrimitiveBase&) = delete;
    virtual ~TutorialPrimitiveBase() = default;

    // Ends the current run without callbacks.
    virtual void Kill() {}
    // Freezes the run where it is: the tween and the hand; runs the pause callbacks.
    virtual void Pause() {}
    // Ends the run and runs the completion callbacks (so a tutorial moves on).
    virtual void Complete() {}
    virtual void DefineAnimation() {}
    virtual void CreateTweens() {}

    void SetFinger(Finger* f) { finger = f; }
    // Shows the finger, sets its animation and builds a fresh run; without a living finger
    // nothing happens.
    void Play();
    TweenParams tParams();
    static void StartCallbacks(const CallbackList& list);
    // Where a constructor taking a transform reads its position (once).
    static engine::Vector3 PositionOf(const engine::Transform* t, const char* who);

protected:
    // The object the finger is a child of while this primitive plays (null: the scene root).
    virtual engine::Transform* AttachParent() const { return nullptr; }
    Finger* LiveFinger() const;
    void PlaceFinger(engine::Vector3 position) const;
    // Runs one of this primitive's lists for as long as the primitive exists.
    Callback Runner(CallbackList TutorialPrimitiveBase::*list);
};

// Builders typed as the concrete primitive. They are protected here; each primitive makes
// public the ones it offers.
template <class Self>
class TutorialPrimitive : public TutorialPrimitiveBase {
protected:
    std::shared_ptr<Self> Me() { return std::static_pointer_cast<Self>(shared_from_this()); }

    std::shared_ptr<Self> OnStart(Callback f) { return Append(onStartCallbacks, std::move(f)); }
    std::shared_ptr<Self> OnComplete(Callback f) { return Append(onCompleteCallbacks, std::move(f)); }
    std::shared_ptr<Self> OnPause(Callback f) { return Append(onPauseCallbacks, std::move(f)); }
    std::shared_ptr<Self> OnStepComplete(Callback f) { return Append(onStepCompleteCallbacks, std::move(f)); }
    std::shared_ptr<Self> OnUpdate(Callback f) { return Append(onUpdateCallbacks, std::move(f)); }
    std::shared_ptr<Self> OnWayPointChange(Callback f) {
        return Append(onWaypointChangeCallbacks, std::move(f));
    }
    std::shared_ptr<Self> SetDelay(float seconds) {
        delay = seconds;
        return Me();
    }
    std::shared_ptr<Self> SetLoops(int cycles, LoopType type = LoopType::Restart) {
        loops = cycles;
        loopType = type;
        return Me();
    }
    std::shared_ptr<Self> SetSpeedBase() {
        speedBased = true;
        return Me();
    }
    std::shared_ptr<Self> SetEase(Ease e) {
        ease = e;
        return Me();
    }
    std::shared_ptr<Self> SetUpdate(bool unscaled) {
        unscaledTime = unscaled;
        return Me();
    }

private:
    std::shared_ptr<Self> Append(CallbackList& list, Callback f) {
        if (f) list.push_back(std::move(f));
        return Me();
    }
};

// The common shape of every primitive but DragNDrop: one tween, killed, completed and paused
// the same way, and the finger optionally kept on a moving object.
template <class Self>
class ClockPrimitive : public TutorialPrimitive<Self> {
public:
    engine::tween::TweenPtr tween;

    void Kill() override { FingerUtils::KillAndClear(tween); }
    void Complete() override {
        Kill();
        TutorialPrimitiveBase::StartCallbacks(this->onCompleteCallbacks);
    }
    void Pause() override {
        if (Finger* f = this->LiveFinger()) f->Pause();
        if (tween) tween->Pause();
        TutorialPrimitiveBase::StartCallbacks(this->onPauseCallbacks);
    }

protected:
    // Restart looping only.
    std::shared_ptr<Self> SetLoops(int cycles) {
        return TutorialPrimitive<Self>::SetLoops(cycles, LoopType::Restart);
    }

    // Kills the previous run and starts a clock of `length` seconds carrying tParams().
    void StartClock(float length) {
        Kill();
        auto t = engine::tween::Tween::Float(0.0f, 1.0f, length, [](float) {});
        this->tParams().ApplyTo(t);
        tween = t;
    }
    // Keeps the finger on `t` at every update (a destroyed `t` leaves it where it was).
    void Follow(engine::Transform* t) {
        parent = t;
        if (following_) return;
        following_ = true;
        std::weak_ptr<TutorialPrimitiveBase> weak = this->weak_from_this();
        auto* self = this;  // valid whenever `weak` locks
        this->onUpdateCallbacks.push_back([weak, self] {
            if (auto keep = weak.lock()) self->FollowStep();
        });
    }
    // The followed object's position, else `fallback`.
    engine::Vector3 Anchor(engine::Vector3 fallback) const { return parent ? parent->position() : fallback; }

    engine::Ref<engine::Transform> parent;

private:
    void FollowStep() {
        if (parent) this->PlaceFinger(parent->position());
    }
    bool following_ = false;
};

// Drag and drop: the finger presses on the first way point, glides along the path holding
// down, lifts and idles; then again from the first way point.
class DragNDrop : public TutorialPrimitive<DragNDrop> {
public:
    std::vector<engine::Vector3> wayPoints;
    PathType type = PathType::CatmullRom;
    PathMode mode = PathMode::Full3D;
    engine::tween::SequencePtr drag;  // the current run (none before the first)

    DragNDrop(engine::Vector3 start, engine::Vector3 end, float duration);
    DragNDrop(const engine::Transform* from, const engine::Transform* to, float duration, PathType type,
              PathMode mode);
    DragNDrop(const std::vector<const engine::Transform*>& points, float duration, PathType type,
              PathMode mode);
    DragNDrop(std::vector<engine::Vector3> points, float duration, PathType type, PathMode mode);

    using TutorialPrimitive::OnComplete;
    using TutorialPrimitive::OnPause;
    using TutorialPrimitive::OnStart;
    using TutorialPrimitive::OnStepComplete;
    using TutorialPrimitive::OnUpdate;
    using TutorialPrimitive::OnWayPointChange;
    using TutorialPrimitive::SetDelay;  // stored; a drag starts at once
    using TutorialPrimitive::SetEase;
    using TutorialPrimitive::SetLoops;
    using TutorialPrimitive::SetSpeedBase;
    using TutorialPrimitive::SetUpdate;
    std::shared_ptr<DragNDrop> SetPathType(PathType t);
    std::shared_ptr<DragNDrop> SetPathMode(PathMode m);

    void Kill() override;
    void Pause() override;
    void Complete() override;
    void DefineAnimation() override;
    void CreateTweens() override;

private:
    void Setup(float duration);
};

class Tap : public ClockPrimitive<Tap> {
public:
    engine::Vector3 tapPosition;
    bool scaleWhileTap = false;

    Tap(engine::Vector3 position, bool scaleWhileTap);
    Tap(const engine::Transform* target, bool scaleWhileTap);

    using ClockPrimitive::OnComplete;
    using ClockPrimitive::OnPause;
    using ClockPrimitive::OnStart;
    using ClockPrimitive::OnStepComplete;
    using ClockPrimitive::OnUpdate;
    using ClockPrimitive::SetDelay;
    using ClockPrimitive::SetLoops;
    // Keeps the finger on `t` while it moves.
    std::shared_ptr<Tap> SetParent(engine::Transform* t);

    void DefineAnimation() override;
    void CreateTweens() override;
};

class DoubleTap : public ClockPrimitive<DoubleTap> {
public:
    engine::Vector3 tapPosition;

    DoubleTap(engine::Vector3 position, bool flag);
    DoubleTap(const engine::Transform* target, bool flag);

    using ClockPrimitive::OnComplete;
    using ClockPrimitive::OnPause;
    using ClockPrimitive::OnStart;
    using ClockPrimitive::OnStepComplete;
    using ClockPrimitive::OnUpdate;
    using ClockPrimitive::SetDelay;
    using ClockPrimitive::SetLoops;
    std::shared_ptr<DoubleTap> SetParent(engine::Transform* t);

    void DefineAnimation() override;
    void CreateTweens() override;
};

class Point : public ClockPrimitive<Point> {
public:
    engine::Vector3 pointPosition;
    Directions direction = Directions::Up;

    Point(engine::Vector3 position, Directions direction);
    Point(const engine::Transform* target, Directions direction);

    using ClockPrimitive::OnComplete;
    using ClockPrimitive::OnPause;
    using ClockPrimitive::OnStart;
    using ClockPrimitive::OnStepComplete;
    using ClockPrimitive::OnUpdate;
    using ClockPrimitive::SetDelay;
    using ClockPrimitive::SetLoops;
    std::shared_ptr<Point> SetParent(engine::Transform* t);

    void DefineAnimation() override;
    void CreateTweens() override;
};

// The finger held down along a path.
class Drag : public ClockPrimitive<Drag> {
public:
    std::vector<engine::Vector3> dragPositions;
    PathType type = PathType::CatmullRom;
    PathMode mode = PathMode::Full3D;

    Drag(std::vector<engine::Vector3> positions, float duration, PathType type, PathMode mode);
    Drag(const engine::Transform* from, const engine::Transform* to, float duration, PathType type,
         PathMode mode);
    Drag(engine::Vector3 from, engine::Vector3 to, float duration, PathType type, PathMode mode);
    Drag(const std::vector<const engine::Transform*>& points, float duration, PathType type, PathMode mode);

    using ClockPrimitive::OnComplete;
    using ClockPrimitive::OnPause;
    using ClockPrimitive::OnStart;
    using ClockPrimitive::OnStepComplete;
    using ClockPrimitive::OnUpdate;
    using ClockPrimitive::SetDelay;
    using TutorialPrimitive::SetLoops;  // with the loop type
    // The finger is a child of `t` while the drag plays.
    std::shared_ptr<Drag> SetParent(engine::Transform* t);

    void DefineAnimation() override;
    void CreateTweens() override;

protected:
    engine::Transform* AttachParent() const override { return attach_.get(); }

private:
    engine::Ref<engine::Transform> attach_;
};

class Swipe : public ClockPrimitive<Swipe> {
public:
    enum class SwipeType { Position = 0, Interval = 1 };

    engine::Vector3 position, startPosition, endPosition;
    Directions direction = Directions::Up;
    SwipeType swipeType = SwipeType::Position;
    FingerAnimations swipeAnimation = FingerAnimations::Swipe_Up;

    // A swipe drawn by the hand's animation at one place.
    Swipe(engine::Vector3 position, Directions direction);
    Swipe(const engine::Transform* target, Directions direction);
    // The finger moves from start to end while the hand swipes on the spot.
    Swipe(engine::Vector3 start, engine::Vector3 end);
    Swipe(const engine::Transform* start, const engine::Transform* end);

    using ClockPrimitive::OnComplete;
    using ClockPrimitive::OnPause;
    using ClockPrimitive::OnStart;
    using ClockPrimitive::OnUpdate;
    using ClockPrimitive::SetLoops;
    using ClockPrimitive::SetUpdate;

    void DefineAnimation() override;
    void CreateTweens() override;

private:
    void ChooseIntervalAnimation();
};

class Shake : public ClockPrimitive<Shake> {
public:
    engine::Vector3 shakePosition;

    explicit Shake(engine::Vector3 position);
    explicit Shake(const engine::Transform* target);

    using ClockPrimitive::OnComplete;
    using ClockPrimitive::OnPause;
    using ClockPrimitive::OnStart;
    using ClockPrimitive::OnStepComplete;
    using ClockPrimitive::OnUpdate;
    using ClockPrimitive::SetDelay;
    using ClockPrimitive::SetLoops;
    std::shared_ptr<Shake> SetParent(engine::Transform* t);

    void DefineAnimation() override;
    void CreateTweens() override;
};

// Press and hold for `holdDuration` seconds (negative: practically for ever).
class TapNHold : public ClockPrimitive<TapNHold> {
public:
    engine::Vector3 tapPosition;
    float holdDuration = 1.0f;

    TapNHold(engine::Vector3 position, float holdDuration);
    TapNHold(const engine::Transform* target, float holdDuration);

    using ClockPrimitive::OnComplete;
    using ClockPrimitive::OnPause;
    using ClockPrimitive::OnStart;
    using ClockPrimitive::OnUpdate;
    using ClockPrimitive::SetDelay;
    using TutorialPrimitive::SetLoops;  // with the loop type
    // The finger is a child of `t` and stays on it.
    std::shared_ptr<TapNHold> SetParent(engine::Transform* t);

    void DefineAnimation() override;
    void CreateTweens() override;

protected:
    engine::Transform* AttachParent() const override { return parent.get(); }
};

class Twist : public ClockPrimitive<Twist> {
public:
    engine::Vector3 twistPosition;
    RotationType rotationType = RotationType::ClockWise;

    Twist(engine::Vector3 position, RotationType rotation);
    Twist(const engine::Transform* target, RotationType rotation);

    using ClockPrimitive::OnComplete;
    using ClockPrimitive::OnPause;
    using ClockPrimitive::OnStart;
    using ClockPrimitive::OnStepComplete;
    using ClockPrimitive::OnUpdate;
    using ClockPrimitive::SetDelay;
    using ClockPrimitive::SetLoops;
    // The finger is a child of `t` and stays on it.
    std::shared_ptr<Twist> SetParent(engine::Transform* t);

    void DefineAnimation() override;
    void CreateTweens() override;

protected:
    engine::Transform* AttachParent() const override { return parent.get(); }
};

// Wiping back and forth over a spot.
class Wipe : public ClockPrimitive<Wipe> {
public:
    engine::Vector3 cleanPosition;

    explicit Wipe(engine::Vector3 position);
    explicit Wipe(const engine::Transform* target);

    using ClockPrimitive::OnComplete;
    using ClockPrimitive::OnPause;
    using ClockPrimitive::OnStart;
    using ClockPrimitive::OnStepComplete;
    using ClockPrimitive::OnUpdate;
    using ClockPrimitive::SetDelay;
    using ClockPrimitive::SetLoops;
    std::shared_ptr<Wipe> SetParent(engine::Transform* t);

    void DefineAnimation() override;
    void CreateTweens() override;
};

class Zoom : public ClockPrimitive<Zoom> {
public:
    engine::Vector3 tapPosition;
    ZoomType type = ZoomType::In;

    Zoom(engine::Vector3 position, ZoomType type);
    Zoom(const engine::Transform* target, ZoomType type);

    using ClockPrimitive::OnComplete;
    using ClockPrimitive::OnPause;
    using ClockPrimitive::OnStart;
    using ClockPrimitive::OnStepComplete;
    using ClockPrimitive::OnUpdate;
    using ClockPrimitive::SetDelay;
    using ClockPrimitive::SetLoops;
    // The finger is a child of `t` while the zoom plays.
    std::shared_ptr<Zoom> SetParent(engine::Transform* t);

    void DefineAnimation() override;
    void CreateTweens() override;

protected:
    engine::Transform* AttachParent() const override { return attach_.get(); }

private:
    engine::Ref<engine::Transform> attach_;
};

}  // namespace framework::Zuno_Tutorials
