/*
 * Gestures of a hint: each puts the hand on a point or moves it between points while its skeleton
 * plays a matching clip. TutorialPrimitiveBase::Play runs the fixed order, and a gesture supplies
 * DefineAnimation for the clip and CreateTweens for the placement and timing. Gestures on one spot
 * only run a clock as long as their clip, while Drag, DragNDrop and a Swipe between two points
 * tween the finger itself. Tweens reach the callback lists through weak runners, and
 * FingerTutorial adds its own step to onCompleteCallbacks, so running that list is what moves its
 * chain on. A primitive needs a living finger and a shared_ptr owner before Play.
 */
#include "framework/tutorials/TutorialPrimitives.h"

#include <array>
#include <cmath>

#include "engine/core/GameObject.h"

namespace framework::Zuno_Tutorials {

using engine::Debug;
using engine::Vector3;
using engine::tween::Tween;

const std::string& ToString(RotationType r) {
    // Static because callers get a reference to an element, which would dangle if the array were a
    // local.
    static const std::array<std::string, 2> names = {"ClockWise", "CounterClockWise"};
    return names[r == RotationType::CounterClockWise ? 1 : 0];
}

// Zoom::DefineAnimation appends these names to "Zoom_", so they have to match the endings of the
// Zoom_In and Zoom_Out clips.
const std::string& ToString(ZoomType z) {
    static const std::array<std::string, 2> names = {"In", "Out"};
    return names[z == ZoomType::Out ? 1 : 0];
}

// ---- TweenParams ---------------------------------------------------------------------

void TweenParams::ApplyTo(const engine::tween::TweenPtr& t) const {
    // A null tween is ignored. The target and the callbacks below are set only when given, so an
    // empty one does not overwrite what the tween already has.
    if (!t) return;
    t->SetLoops(loops, loopType);
    t->SetEase(ease);
    t->SetUpdate(unscaledTime);
    t->SetDelay(delay);
    t->SetSpeedBased(speedBased);
    if (target) t->SetTarget(target.get());
    if (onStart) t->OnStart(onStart);
    if (onUpdate) t->OnUpdate(onUpdate);
    if (onStepComplete) t->OnStepComplete(onStepComplete);
    if (onComplete) t->OnComplete(onComplete);
}

void TweenParams::ApplyTo(const engine::tween::ValueTweenPtr& t) const {
    // The conversion selects the other overload. Passing `t` as it is would match this one exactly
    // and recurse without end.
    ApplyTo(engine::tween::TweenPtr(t));
    // The call above returns quietly on null, so `t` has to be tested again here.
    if (t && onWaypointChange) t->OnWaypointChange(onWaypointChange);
}

// ---- TutorialPrimitiveBase -----------------------------------------------------------

void TutorialPrimitiveBase::Play() {
    // Without a living finger nothing starts, and no callback runs from here.
    Finger* f = LiveFinger();
    if (!f) return;
    // Runner captures weak_from_this(). With no shared_ptr owner that pointer is empty, and the
    // tween's callbacks, among them the completion a tutorial's chain waits for, would be dropped
    // silently.
    if (weak_from_this().expired()) {
        Debug::LogError("Tutorial primitive not made with std::make_shared: its callbacks cannot run");
        return;
    }
    // Attaching comes first because it can change the finger's placement: a null parent puts it
    // back at the scene root with its original one. CreateTweens then sets the position this
    // gesture needs.
    f->AttachTo(AttachParent());
    f->Show();
    DefineAnimation();
    CreateTweens();
}

// The settings are copied as they are now, so changing loops, ease or delay later affects only
// tweens made afterwards. The callback lists are read when they run, so a callback added while the
// tween plays is still called.
TweenParams TutorialPrimitiveBase::tParams() {
    TweenParams p;
    p.onStart = Runner(&TutorialPrimitiveBase::onStartCallbacks);
    p.onUpdate = Runner(&TutorialPrimitiveBase::onUpdateCallbacks);
    p.onStepComplete = Runner(&TutorialPrimitiveBase::onStepCompleteCallbacks);
    p.onComplete = Runner(&TutorialPrimitiveBase::onCompleteCallbacks);
    // The way point's index is dropped, since the callbacks in the lists take no arguments.
    p.onWaypointChange = [run = Runner(&TutorialPrimitiveBase::onWaypointChangeCallbacks)](int) { run(); };
    p.loops = loops;
    p.loopType = loopType;
    p.ease = ease;
    p.unscaledTime = unscaledTime;
    p.delay = delay;
    p.speedBased = speedBased;
    p.target = finger;
    return p;
}

void TutorialPrimitiveBase::StartCallbacks(const CallbackList& list) {
    // A copy: a callback may add callbacks, or drop the primitive's last owner.
    CallbackList calls = list;
    // Empty entries can occur: FingerTutorial::OnUpdate adds its callback to each primitive
    // without testing it. Callbacks added during this loop first run the next time the list does.
    for (auto& c : calls)
        if (c) c();
}

// A finger marked for destruction, by itself or through its game object, counts as gone although
// the reference still resolves, so nobody starts a tween on it in its last moments.
Finger* TutorialPrimitiveBase::LiveFinger() const {
    Finger* f = finger.get();
    if (!f || f->IsDestroyPending() || f->gameObject()->IsDestroyPending()) return nullptr;
    return f;
}

void TutorialPrimitiveBase::PlaceFinger(Vector3 position) const {
    if (Finger* f = LiveFinger()) f->transform()->SetPosition(position);
}

// Holds the primitive weakly, so a tween that outlives it calls nothing and does not keep it
// alive. While a list runs, the locked pointer keeps the primitive in existence even if a callback
// drops the last owner. The member pointer lets one function serve each of the lists.
TutorialPrimitiveBase::Callback TutorialPrimitiveBase::Runner(CallbackList TutorialPrimitiveBase::*list) {
    std::weak_ptr<TutorialPrimitiveBase> weak = weak_from_this();
    return [weak, list] {
        if (auto self = weak.lock()) StartCallbacks((*self).*list);
    };
}

// Constructors call this, so a transform is read once, when the gesture is made, and may be
// destroyed afterwards. `who` only names the gesture in the error.
Vector3 TutorialPrimitiveBase::PositionOf(const engine::Transform* t, const char* who) {
    if (!t) {
        Debug::LogError(std::string(who) + ": no transform given; the hint is placed at the origin");
        return {};
    }
    return t->position();
}

namespace {

// A null entry becomes the origin and is not skipped, so the result has as many points as the
// input, in the same order.
std::vector<Vector3> PositionsOf(const std::vector<const engine::Transform*>& ts, const char* who) {
    std::vector<Vector3> out;
    out.reserve(ts.size());
    for (const auto* t : ts)
        out.push_back(TutorialPrimitiveBase::PositionOf(t, who));
    return out;
}

}  // namespace

// ---- DragNDrop -----------------------------------------------------------------------

DragNDrop::DragNDrop(Vector3 start, Vector3 end, float duration) : wayPoints{start, end} {
    Setup(duration);
}

DragNDrop::DragNDrop(const engine::Transform* from, const engine::Transform* to, float duration,
                     PathType type, PathMode mode)
    : wayPoints{PositionOf(from, "DragNDrop"), PositionOf(to, "DragNDrop")}, type(type), mode(mode) {
    Setup(duration);
}

DragNDrop::DragNDrop(const std::vector<const engine::Transform*>& points, float duration, PathType type,
                     PathMode mode)
    : wayPoints(PositionsOf(points, "DragNDrop")), type(type), mode(mode) {
    Setup(duration);
}

DragNDrop::DragNDrop(std::vector<Vector3> points, float duration, PathType type, PathMode mode)
    : wayPoints(std::move(points)), type(type), mode(mode) {
    Setup(duration);
}

// Shared by the constructors. The press goes into the start list before an owner can add anything,
// so an owner's start callback runs after it and can choose another animation.
void DragNDrop::Setup(float d) {
    duration = d;
    // The list runs only through this primitive, so `this` is alive whenever it does.
    onStartCallbacks.push_back([this] {
        if (Finger* f = LiveFinger())
            f->SetAnimation(FingerAnimations::Tap_Down, FingerAnimations::Tap_Down_Idle, false);
    });
}

std::shared_ptr<DragNDrop> DragNDrop::SetPathType(PathType t) {
    type = t;
    return Me();
}

std::shared_ptr<DragNDrop> DragNDrop::SetPathMode(PathMode m) {
    mode = m;
    return Me();
}

void DragNDrop::DefineAnimation() {
    if (Finger* f = LiveFinger())
        f->SetAnimation(FingerAnimations::Tap_Down, FingerAnimations::Tap_Down_Idle, false);
}

// Builds one sequence of press, glide and release. If the press clip lasts 1 s and `duration` is 2
// s and not speed based, a run takes 1 + 2 + 1 = 4 s.
void DragNDrop::CreateTweens() {
    Finger* f = LiveFinger();
    if (!f) return;
    // Tested before front() is used, which is undefined on an empty vector.
    if (wayPoints.empty()) {
        Debug::LogError("DragNDrop: no way points; nothing to show");
        return;
    }
    PlaceFinger(wayPoints.front());
    Kill();

    std::weak_ptr<TutorialPrimitiveBase> weak = weak_from_this();
    auto runStart = Runner(&TutorialPrimitiveBase::onStartCallbacks);
    auto runUpdate = Runner(&TutorialPrimitiveBase::onUpdateCallbacks);
    auto runWaypoint = Runner(&TutorialPrimitiveBase::onWaypointChangeCallbacks);
    const float press = *FingerUtils::TAP_DOWN_ANIM_LENGTH;

    // Press. Each run of the sequence starts from its start state, the finger on the first point.
    auto pressTween = Tween::Float(0.0f, 1.0f, press, [](float) {});
    // This tween and the release one change no value. They fill the time the hand's clip needs and
    // keep the update callbacks running, so an owner watching for a touch is not blind during
    // either end.
    pressTween->SetTarget(f);
    pressTween->OnStart(runStart);
    pressTween->OnUpdate(runUpdate);

    // Glide, holding down. The start callbacks ran at the press already.
    engine::tween::PathOptions path;
    path.type = type;
    path.mode = mode;
    path.resolution = 10;
    auto move = Tween::Path(f->transform(), wayPoints, duration, path);
    move->SetTarget(f);
    move->SetEase(ease);
    move->SetUpdate(unscaledTime);
    move->SetSpeedBased(speedBased);
    move->OnUpdate(runUpdate);
    // Update callbacks get an extra run at a way point, before the way point callbacks, so they
    // must not be used to count frames.
    move->OnWaypointChange([runUpdate, runWaypoint](int) {
        runUpdate();
        runWaypoint();
    });
    // The hand lifts when the glide ends, and its Tap_Up clip plays while the release tween runs.
    // The cast is sound because `weak` was taken from this DragNDrop.
    move->OnComplete([weak] {
        auto self = weak.lock();
        if (Finger* lf = self ? static_cast<DragNDrop*>(self.get())->LiveFinger() : nullptr)
            lf->SetAnimation(FingerAnimations::Tap_Up, FingerAnimations::Idle, false);
    });

    // Release: as long as the press.
    auto release = Tween::Float(0.0f, 1.0f, press, [](float) {});
    release->SetTarget(f);
    release->OnUpdate(runUpdate);

    drag = engine::tween::Sequence::Create();
    drag->Append(pressTween)->Append(move)->Append(release);
    drag->SetTarget(f);
    drag->SetUpdate(unscaledTime);
    // Loops belong to the sequence, so press, glide and release repeat together. The step and
    // completion callbacks are set on it too and therefore wait for the release, not just for the
    // end of the glide.
    drag->SetLoops(loops, loopType);
    drag->OnStepComplete(Runner(&TutorialPrimitiveBase::onStepCompleteCallbacks));
    drag->OnComplete(Runner(&TutorialPrimitiveBase::onCompleteCallbacks));
}

// The sequence is kept in `drag` and not in the `tween` that Drag and Swipe use, which is why this
// class has its own Kill, Pause and Complete.
void DragNDrop::Kill() {
    FingerUtils::KillAndClear(drag);
}

// The sequence and the hand's time scale are stopped separately, since the skeleton plays on its
// own time. The pause callbacks come last, when both stand still, and run even if there was
// nothing to stop.
void DragNDrop::Pause() {
    if (drag) drag->Pause();
    if (Finger* f = LiveFinger()) f->Pause();
    StartCallbacks(onPauseCallbacks);
}

// Killing runs no callbacks, so the completion list runs once, from here. The order matters: a
// tutorial's chain goes on inside that list and may play this primitive again at once, and a later
// Kill would end the new run.
void DragNDrop::Complete() {
    Kill();
    StartCallbacks(onCompleteCallbacks);
}

// ---- Tap -----------------------------------------------------------------------------

Tap::Tap(Vector3 position, bool scale) : tapPosition(position), scaleWhileTap(scale) {}
Tap::Tap(const engine::Transform* target, bool scale)
    : tapPosition(PositionOf(target, "Tap")), scaleWhileTap(scale) {}

std::shared_ptr<Tap> Tap::SetParent(engine::Transform* t) {
    Follow(t);
    return Me();
}

// The clip loops by itself on the skeleton; the clock in CreateTweens only measures it.
void Tap::DefineAnimation() {
    if (Finger* f = LiveFinger())
        f->SetAnimation(scaleWhileTap ? FingerAnimations::Tap_Scaling : FingerAnimations::Tap,
                        FingerAnimations::None, true);
}

void Tap::CreateTweens() {
    PlaceFinger(Anchor(tapPosition));
    // The length is that of "Tap", also when the Tap_Scaling clip is shown.
    StartClock(*FingerUtils::TAP_ANIM_LENGTH);
}

// ---- DoubleTap -----------------------------------------------------------------------

DoubleTap::DoubleTap(Vector3 position, bool) : tapPosition(position) {}
DoubleTap::DoubleTap(const engine::Transform* target, bool) : tapPosition(PositionOf(target, "DoubleTap")) {}

std::shared_ptr<DoubleTap> DoubleTap::SetParent(engine::Transform* t) {
    Follow(t);
    return Me();
}

void DoubleTap::DefineAnimation() {
    if (Finger* f = LiveFinger()) f->SetAnimation(FingerAnimations::Double_Tap, FingerAnimations::None, true);
}

void DoubleTap::CreateTweens() {
    PlaceFinger(Anchor(tapPosition));
    StartClock(*FingerUtils::DOUBLE_TAP_ANIM_LENGTH);
}

// ---- Point ---------------------------------------------------------------------------

Point::Point(Vector3 position, Directions d) : pointPosition(position), direction(d) {}
Point::Point(const engine::Transform* target, Directions d)
    : pointPosition(PositionOf(target, "Point")), direction(d) {}

std::shared_ptr<Point> Point::SetParent(engine::Transform* t) {
    Follow(t);
    return Me();
}

// The clip is found by name, Directions::Left giving "Point_Left", so the direction names have to
// match the clip endings.
void Point::DefineAnimation() {
    if (Finger* f = LiveFinger()) f->SetAnimation("Point_" + ToString(direction), "", true);
}

void Point::CreateTweens() {
    PlaceFinger(Anchor(pointPosition));
    // Read from "Point_Up" and used for all four directions.
    StartClock(*FingerUtils::POINT_ANIM_LENGTH);
}

// ---- Drag ----------------------------------------------------------------------------

Drag::Drag(std::vector<Vector3> positions, float d, PathType t, PathMode m)
    : dragPositions(std::move(positions)), type(t), mode(m) {
    duration = d;
}
Drag::Drag(const engine::Transform* from, const engine::Transform* to, float d, PathType t, PathMode m)
    : Drag(std::vector<Vector3>{PositionOf(from, "Drag"), PositionOf(to, "Drag")}, d, t, m) {}
Drag::Drag(Vector3 from, Vector3 to, float d, PathType t, PathMode m)
    : Drag(std::vector<Vector3>{from, to}, d, t, m) {}
Drag::Drag(const std::vector<const engine::Transform*>& points, float d, PathType t, PathMode m)
    : Drag(PositionsOf(points, "Drag"), d, t, m) {}

// Stores only the attachment. CreateTweens uses dragPositions as given, without the Anchor step
// that Tap applies to its position.
std::shared_ptr<Drag> Drag::SetParent(engine::Transform* t) {
    attach_ = t;
    return Me();
}

// The hand is down from the first frame to the last. Unlike DragNDrop, this gesture shows neither
// a press nor a release.
void Drag::DefineAnimation() {
    if (Finger* f = LiveFinger())
        f->SetAnimation(FingerAnimations::Tap_Down_Idle, FingerAnimations::None, true);
}

void Drag::CreateTweens() {
    Finger* f = LiveFinger();
    if (!f) return;
    if (dragPositions.empty()) {
        Debug::LogError("Drag: no positions; nothing to show");
        return;
    }
    PlaceFinger(dragPositions.front());
    Kill();
    engine::tween::PathOptions path;
    path.type = type;
    path.mode = mode;
    path.resolution = 10;
    auto t = Tween::Path(f->transform(), dragPositions, duration, path);
    // One path tween is the whole gesture, so loops, delay and the callback lists go straight onto
    // it, with no sequence around it.
    tParams().ApplyTo(t);
    tween = t;
}

// ---- Swipe ---------------------------------------------------------------------------

namespace {

// Up leaves the switch and shares the final return, which also covers a value outside the
// enumeration.
FingerAnimations SwipeAnimation(Directions d) {
    switch (d) {
        case Directions::Down:
            return FingerAnimations::Swipe_Down;
        case Directions::Left:
            return FingerAnimations::Swipe_Left;
        case Directions::Right:
            return FingerAnimations::Swipe_Right;
        case Directions::Up:
            break;
    }
    return FingerAnimations::Swipe_Up;
}

}  // namespace

Swipe::Swipe(Vector3 p, Directions d) : position(p), direction(d), swipeAnimation(SwipeAnimation(d)) {}
Swipe::Swipe(const engine::Transform* target, Directions d) : Swipe(PositionOf(target, "Swipe"), d) {}

Swipe::Swipe(Vector3 start, Vector3 end)
    : position(start), startPosition(start), endPosition(end), swipeType(SwipeType::Interval) {
    ChooseIntervalAnimation();
}
Swipe::Swipe(const engine::Transform* start, const engine::Transform* end)
    : Swipe(PositionOf(start, "Swipe"), PositionOf(end, "Swipe")) {}

// The longer axis decides, and z is ignored. From (0, 0) to (3, -5), dx is 3 and dy is 5, so the
// swipe is vertical, and as the start lies higher it is Swipe_Down_Stationary. From (0, 0) to (2,
// 2) the tie goes sideways, to Swipe_Right_Stationary, as do two equal points.
void Swipe::ChooseIntervalAnimation() {
    const float dx = std::fabs(endPosition.x - startPosition.x);
    const float dy = std::fabs(endPosition.y - startPosition.y);
    if (dy > dx)
        swipeAnimation = startPosition.y > endPosition.y ? FingerAnimations::Swipe_Down_Stationary
                                                         : FingerAnimations::Swipe_Up_Stationary;
    else  // ties swipe sideways
        swipeAnimation = startPosition.x > endPosition.x ? FingerAnimations::Swipe_Left_Stationary
                                                         : FingerAnimations::Swipe_Right_Stationary;
}

// A Position swipe keeps the finger on one point and plays a plain Swipe_ clip. The other kind
// uses a _Stationary clip, because CreateTweens moves the finger itself.
void Swipe::DefineAnimation() {
    Finger* f = LiveFinger();
    if (!f) return;
    if (swipeType == SwipeType::Position)
        f->SetAnimation("Swipe_" + ToString(direction), "", true);
    else
        f->SetAnimation(swipeAnimation, FingerAnimations::None, true);
}

void Swipe::CreateTweens() {
    Finger* f = LiveFinger();
    if (!f) return;
    if (swipeType == SwipeType::Position) {
        PlaceFinger(position);
        StartClock(*FingerUtils::SWIPE_ANIM_LEENGTH);
        return;
    }
    PlaceFinger(startPosition);
    Kill();
    // The move is given the length of "Swipe_Up", however far apart the points are and whichever
    // way they lie.
    auto t = Tween::Move(f->transform(), endPosition, *FingerUtils::SWIPE_ANIM_LEENGTH);
    tParams().ApplyTo(t);
    tween = t;
}

// ---- Shake ---------------------------------------------------------------------------

Shake::Shake(Vector3 p) : shakePosition(p) {}
Shake::Shake(const engine::Transform* target) : shakePosition(PositionOf(target, "Shake")) {}

std::shared_ptr<Shake> Shake::SetParent(engine::Transform* t) {
    Follow(t);
    return Me();
}

void Shake::DefineAnimation() {
    if (Finger* f = LiveFinger()) f->SetAnimation(FingerAnimations::Shake, FingerAnimations::None, true);
}

void Shake::CreateTweens() {
    PlaceFinger(Anchor(shakePosition));
    StartClock(*FingerUtils::SHAKE_ANIM_LENGTH);
}

// ---- TapNHold ------------------------------------------------------------------------

TapNHold::TapNHold(Vector3 p, float hold) : tapPosition(p), holdDuration(hold) {}
TapNHold::TapNHold(const engine::Transform* target, float hold)
    : tapPosition(PositionOf(target, "TapNHold")), holdDuration(hold) {}

std::shared_ptr<TapNHold> TapNHold::SetParent(engine::Transform* t) {
    Follow(t);
    return Me();
}

// The hand presses once and then stays down in the idle clip for as long as the clock holds.
void TapNHold::DefineAnimation() {
    if (Finger* f = LiveFinger())
        f->SetAnimation(FingerAnimations::Tap_Down, FingerAnimations::Tap_Down_Idle, true);
}

void TapNHold::CreateTweens() {
    PlaceFinger(Anchor(tapPosition));
    // A negative duration means holding with no practical end: -1 becomes 1000 s, while 0 and 2.5
    // are used as they are.
    const float hold = holdDuration < 0 ? FingerUtils::INFINITY_SECONDS : holdDuration;
    Debug::Log("TapNHold: holding " + std::to_string(hold) + " s");
    StartClock(hold);
    // Every start presses again.
    std::weak_ptr<TutorialPrimitiveBase> weak = weak_from_this();
    // The press is set before the start callbacks run, so an owner's callback can still replace
    // the animation. The handler runs that list itself, and both parts do nothing once the
    // primitive is gone.
    tween->OnStart([weak, run = Runner(&TutorialPrimitiveBase::onStartCallbacks)] {
        if (auto self = weak.lock()) self->DefineAnimation();
        run();
    });
}

// ---- Twist ---------------------------------------------------------------------------

Twist::Twist(Vector3 p, RotationType r) : twistPosition(p), rotationType(r) {}
Twist::Twist(const engine::Transform* target, RotationType r)
    : twistPosition(PositionOf(target, "Twist")), rotationType(r) {}

std::shared_ptr<Twist> Twist::SetParent(engine::Transform* t) {
    Follow(t);
    return Me();
}

void Twist::DefineAnimation() {
    if (Finger* f = LiveFinger()) f->SetAnimation("Twist_" + ToString(rotationType), "", true);
}

void Twist::CreateTweens() {
    PlaceFinger(Anchor(twistPosition));
    // The length of "Twist_ClockWise" times both rotation types.
    StartClock(*FingerUtils::TWIST_ANIM_LENGTH);
}

// ---- Wipe ----------------------------------------------------------------------------

Wipe::Wipe(Vector3 p) : cleanPosition(p) {}
Wipe::Wipe(const engine::Transform* target) : cleanPosition(PositionOf(target, "Wipe")) {}

std::shared_ptr<Wipe> Wipe::SetParent(engine::Transform* t) {
    Follow(t);
    return Me();
}

void Wipe::DefineAnimation() {
    if (Finger* f = LiveFinger()) f->SetAnimation(FingerAnimations::Wipe, FingerAnimations::None, true);
}

void Wipe::CreateTweens() {
    PlaceFinger(Anchor(cleanPosition));
    StartClock(*FingerUtils::WIPE_ANIM_LENGTH);
}

// ---- Zoom ----------------------------------------------------------------------------

Zoom::Zoom(Vector3 p, ZoomType z) : tapPosition(p), type(z) {}
Zoom::Zoom(const engine::Transform* target, ZoomType z) : tapPosition(PositionOf(target, "Zoom")), type(z) {}

// Stores only the attachment, as Drag does; the finger is still placed at tapPosition itself.
std::shared_ptr<Zoom> Zoom::SetParent(engine::Transform* t) {
    attach_ = t;
    return Me();
}

void Zoom::DefineAnimation() {
    if (Finger* f = LiveFinger()) f->SetAnimation("Zoom_" + ToString(type), "", true);
}

void Zoom::CreateTweens() {
    PlaceFinger(tapPosition);
    // The length of "Zoom_In" serves zooming out as well.
    StartClock(*FingerUtils::ZOOM_ANIM_LENGTH);
    // Logged by this run's own tween, so replays do not pile up loggers.
    tween->OnStepComplete([run = Runner(&TutorialPrimitiveBase::onStepCompleteCallbacks)] {
        Debug::Log("Step Complete");
        // The runner holds the primitive weakly, so after its end the message is still logged but
        // no callback runs.
        run();
    });
}

}  // namespace framework::Zuno_Tutorials
