#pragma once
// A per-object runner of move, rotate and scale routines (one routine per channel at a time),
// and the same operations as calls on a transform.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"

namespace game {

class TransformItem : public engine::Component {
public:
    bool isInMoveNow = false;
    bool isInScaleNow = false;
    bool isInRotateNow = false;
    engine::RoutineHandle curMover, curScaler, curRotator;

    // Each stops the running routine of its channel and starts the new one on this object.
    void MoveToCorrectPlace(engine::Ref<engine::Transform> _from, engine::Ref<engine::Transform> _to,
                            float _speed);
    void MoveToCorrectPlaceTowards(engine::Ref<engine::Transform> _from, engine::Ref<engine::Transform> _to,
                                   float _speed);
    void Rotate(engine::Ref<engine::Transform> _from, engine::Ref<engine::Transform> _to, float _speed);
    void Rotate(engine::Ref<engine::Transform> _from, engine::Vector3 _to, float _speed);
    void Scale(engine::Ref<engine::Transform> _from, engine::Ref<engine::Transform> _to, float _speed);
    void Scale(engine::Ref<engine::Transform> _from, engine::Vector3 _to, float _speed);
    void StopMover();
    void StopRotator();
    void StopScale();

    // Exponential approach of the position (ends within 0.005 units of the target).
    engine::Routine IeMoveToCorrectPlace(engine::Ref<engine::Transform> _from,
                                         engine::Ref<engine::Transform> _to, float _speed);
    // Constant speed (units per second); ends on the target.
    engine::Routine IeMoveToCorrectPlaceTowards(engine::Ref<engine::Transform> _from,
                                                engine::Ref<engine::Transform> _to, float _speed);
    // `_to` null: towards `euler`.
    engine::Routine IeRotate(engine::Ref<engine::Transform> _from, engine::Ref<engine::Transform> _to,
                             engine::Quaternion target, float _speed);
    // `_to` null: towards `scale`.
    engine::Routine IeScale(engine::Ref<engine::Transform> _from, engine::Ref<engine::Transform> _to,
                            engine::Vector3 scale, float _speed);

    // The item of the transform's object, added when missing.
    static TransformItem* Of(engine::Transform* t);
};

class TransformExtensions {
public:
    static void MoveTo(engine::Transform* t, engine::Transform* to, float speed);
    static void MoveTowardsTo(engine::Transform* t, engine::Transform* to, float speed);
    static void Rotate(engine::Transform* t, engine::Transform* to, float speed);
    static void Rotate(engine::Transform* t, engine::Vector3 euler, float speed);
    static void Scale(engine::Transform* t, engine::Transform* to, float speed);
    static void Scale(engine::Transform* t, engine::Vector3 scale, float speed);
};

}  // namespace game
