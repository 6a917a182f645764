/*
 * Moves, turns and scales transforms over several frames through three independent channels, each
 * with a routine handle and a progress flag. A public call stops its channel's old routine and
 * starts a new one, so two routines of one channel do not fight over the same value, while a move
 * and a rotation can overlap. The routine raises the flag, writes one step per frame and lowers
 * the flag when it ends. Others learn of the end by watching that flag.
 */
#include "game/core/TransformItem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"

namespace game {

using engine::Quaternion;
using engine::Ref;
using engine::Routine;
using engine::Time;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

namespace {
// One step of an exponential approach. Rounding can leave a blend short of its end test for
// good (the step falls below the value's precision); then the value takes the target.
Vector2 Approach(Vector2 cur, Vector2 target, float t) {
    Vector2 next = Vector2::Lerp(cur, target, t);
    // The t > 0 condition separates a step lost to rounding from a frame in which no time passed;
    // without it a zero deltaTime would jump to the target.
    if (t > 0 && next.x == cur.x && next.y == cur.y) return target;
    return next;
}
Vector3 Approach(Vector3 cur, Vector3 target, float t) {
    Vector3 next = Vector3::Lerp(cur, target, t);
    if (t > 0 && next.x == cur.x && next.y == cur.y && next.z == cur.z) return target;
    return next;
}
Quaternion Approach(Quaternion cur, Quaternion target, float t) {
    Quaternion next = Quaternion::Slerp(cur, target, t);
    if (t > 0 && next.x == cur.x && next.y == cur.y && next.z == cur.z && next.w == cur.w) return target;
    return next;
}
}  // namespace

// Returns null for a null transform alone. Otherwise the first request adds the component and
// later ones find it again, so all callers share the same channels and flags.
TransformItem* TransformItem::Of(Transform* t) {
    if (!t) return nullptr;
    auto* item = t->GetComponent<TransformItem>();
    return item ? item : t->gameObject()->AddComponent<TransformItem>();
}

void TransformItem::MoveToCorrectPlace(Ref<Transform> _from, Ref<Transform> _to, float _speed) {
    // The old routine has to be stopped before curMover is overwritten, since the handle is the
    // only means kept here of stopping it.
    StopMover();
    curMover = StartCoroutine(IeMoveToCorrectPlace(_from, _to, _speed));
}

void TransformItem::MoveToCorrectPlaceTowards(Ref<Transform> _from, Ref<Transform> _to, float _speed) {
    StopMover();
    curMover = StartCoroutine(IeMoveToCorrectPlaceTowards(_from, _to, _speed));
}

void TransformItem::Rotate(Ref<Transform> _from, Ref<Transform> _to, float _speed) {
    StopRotator();
    // The identity is just a filler while _to is set, because the routine reads the target's
    // rotation each frame. If _to is null, the identity becomes the real target.
    curRotator = StartCoroutine(IeRotate(_from, _to, Quaternion::identity(), _speed));
}

void TransformItem::Rotate(Ref<Transform> _from, Vector3 _to, float _speed) {
    StopRotator();
    // The null transform makes the routine keep to this fixed rotation, converted once from Euler
    // angles.
    curRotator = StartCoroutine(IeRotate(_from, nullptr, Quaternion::Euler(_to), _speed));
}

void TransformItem::Scale(Ref<Transform> _from, Ref<Transform> _to, float _speed) {
    StopScale();
    // Works like the rotation: a null _to means scaling towards one on each axis.
    curScaler = StartCoroutine(IeScale(_from, _to, Vector3::one(), _speed));
}

void TransformItem::Scale(Ref<Transform> _from, Vector3 _to, float _speed) {
    StopScale();
    curScaler = StartCoroutine(IeScale(_from, nullptr, _to, _speed));
}

// A stopped channel is no longer in progress, so whoever waits on its flag goes on.
void TransformItem::StopMover() {
    if (curMover) StopCoroutine(curMover);
    // A routine stopped at its yield does not reach its own closing line, so the flag has to be
    // lowered here.
    isInMoveNow = false;
}

void TransformItem::StopRotator() {
    if (curRotator) StopCoroutine(curRotator);
    isInRotateNow = false;
}

void TransformItem::StopScale() {
    if (curScaler) StopCoroutine(curScaler);
    isInScaleNow = false;
}

Routine TransformItem::IeMoveToCorrectPlace(Ref<Transform> _from, Ref<Transform> _to, float _speed) {
    isInMoveNow = true;
    for (bool first = true; _from && _to; first = false) {
        // Both positions are read anew each frame, so a moving target is followed. Taking them as
        // Vector2 leaves depth out of the distance.
        Vector2 cur = _from->position(), target = _to->position();
        // The first pass skips this test, so even a transform already in place is written once,
        // which also sets its z to 0.
        if (!first && Vector2::Distance(cur, target) <= 0.005f) break;
        // At speed 5 and frames of 0.02 s each step covers a tenth of the remaining way: 10 units
        // become 9, then 8.1, and the 0.005 limit is met after about 73 steps.
        Vector2 next = Approach(cur, target, Time::deltaTime() * _speed);
        _from->SetPosition({next.x, next.y, 0});
        co_yield engine::WaitForEndOfFrame();
    }
    // Reached both on arrival and when either transform is destroyed, so a waiter is released in
    // both cases.
    isInMoveNow = false;
}

Routine TransformItem::IeMoveToCorrectPlaceTowards(Ref<Transform> _from, Ref<Transform> _to, float _speed) {
    isInMoveNow = true;
    bool onTarget = false;  // the last step was written exactly onto the target
    for (bool first = true; _from && _to; first = false) {
        Vector2 cur = _from->position(), target = _to->position();
        float d = Vector2::Distance(cur, target);
        // A parent's matrix may round the position read back, so a step written onto the
        // target counts as arrival.
        if (!first && (d == 0 || (onTarget && d < 1e-4f))) break;
        // The step length does not depend on the distance: at speed 5 and 0.02 s it is 0.1 units,
        // so 10 units take about 100 steps.
        Vector2 next = Vector2::MoveTowards(cur, target, Time::deltaTime() * _speed);
        // Being near is not enough for arrival; the step must have landed exactly. If the target
        // then moves off, the distance exceeds the tolerance and the chase goes on.
        onTarget = next.x == target.x && next.y == target.y;
        _from->SetPosition({next.x, next.y, 0});
        co_yield engine::WaitForEndOfFrame();
    }
    isInMoveNow = false;
}

Routine TransformItem::IeRotate(Ref<Transform> _from, Ref<Transform> _to, Quaternion target, float _speed) {
    isInRotateNow = true;
    // Fixed at the start to tell a call without a target transform from one whose target is
    // destroyed on the way. The first runs on towards the given rotation; the second stops where
    // it is.
    const bool toTransform = static_cast<bool>(_to);
    for (bool first = true; _from && (!toTransform || _to); first = false) {
        if (toTransform) target = _to->rotation();
        Quaternion cur = _from->rotation();
        if (!first && cur == target) break;
        // The blend begins from the rotation read this frame, so turning slows down as it nears
        // the target.
        _from->SetRotation(Approach(cur, target, Time::deltaTime() * _speed));
        co_yield engine::WaitForEndOfFrame();
    }
    isInRotateNow = false;
}

Routine TransformItem::IeScale(Ref<Transform> _from, Ref<Transform> _to, Vector3 scale, float _speed) {
    isInScaleNow = true;
    // Same distinction as in IeRotate: a target lost midway ends the scaling instead of leaving it
    // to chase the last size read.
    const bool toTransform = static_cast<bool>(_to);
    for (bool first = true; _from && (!toTransform || _to); first = false) {
        if (toTransform) scale = _to->localScale();
        // Local scale is used on both sides, so the scales of the parents are not taken into
        // account.
        Vector3 cur = _from->localScale();
        if (!first && engine::Mathf::Approximately(cur.x, scale.x)) break;
        _from->SetLocalScale(Approach(cur, scale, Time::deltaTime() * _speed));
        co_yield engine::WaitForEndOfFrame();
    }
    isInScaleNow = false;
}

// These wrappers start a motion and return nothing to wait on; a caller that needs the end can
// watch the item's flag. A null t is ignored.
void TransformExtensions::MoveTo(Transform* t, Transform* to, float speed) {
    if (auto* item = TransformItem::Of(t)) item->MoveToCorrectPlace(t, to, speed);
}
void TransformExtensions::MoveTowardsTo(Transform* t, Transform* to, float speed) {
    if (auto* item = TransformItem::Of(t)) item->MoveToCorrectPlaceTowards(t, to, speed);
}
void TransformExtensions::Rotate(Transform* t, Transform* to, float speed) {
    if (auto* item = TransformItem::Of(t)) item->Rotate(t, Ref<Transform>(to), speed);
}
void TransformExtensions::Rotate(Transform* t, Vector3 euler, float speed) {
    if (auto* item = TransformItem::Of(t)) item->Rotate(t, euler, speed);
}
void TransformExtensions::Scale(Transform* t, Transform* to, float speed) {
    if (auto* item = TransformItem::Of(t)) item->Scale(t, Ref<Transform>(to), speed);
}
void TransformExtensions::Scale(Transform* t, Vector3 scale, float speed) {
    if (auto* item = TransformItem::Of(t)) item->Scale(t, scale, speed);
}

// Exposes the three progress flags by name; the routine handles are left out of the table.
void RegisterTransformItem() {
    engine::RegisterComponent<TransformItem>("TransformItem", [](engine::FieldTable<TransformItem>& t) {
        t.Field("isInMoveNow", &TransformItem::isInMoveNow)
            .Field("isInScaleNow", &TransformItem::isInScaleNow)
            .Field("isInRotateNow", &TransformItem::isInRotateNow);
    });
}

}  // namespace game
