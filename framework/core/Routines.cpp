/*
 * Runs coroutines on one of two hosts, a persistent agent or a per-scene object, and supplies the
 * steps they run. Delayed and repeating calls are built as a Wait step and handed to Start(),
 * which picks the host; very short delays go to the next-frame queue instead. The smooth-step
 * routine is separate: its setters are chained first, then each step moves the value, reports it
 * and decides whether to loop or finish.
 */
#include "framework/core/Routines.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "framework/core/NextFrameCall.h"
#include "framework/core/Utils.h"

namespace framework {

// ---- Wait ---------------------------------------------------------------------------

CoroutineHandler::Wait::Wait(engine::YieldInstruction instr, std::function<void()> cb, bool rep)
    : instruction(std::move(instr)), callback(std::move(cb)), repeating(rep) {}

// Realtime waits are nested enumerators on the unscaled clock, which Reset() can re-arm; the
// others leave the timing to the engine's WaitForSeconds.
CoroutineHandler::Wait::Wait(float delay, std::function<void()> cb, bool rep, bool realtime)
    : instruction(realtime
                      ? engine::YieldInstruction(engine::Enumerator(std::make_shared<WaitRealtime>(delay)))
                      : engine::WaitForSeconds(delay)),
      callback(std::move(cb)),
      repeating(rep) {}

// callAction tells the two phases apart: the first call only yields the instruction, and the next
// one, made once that wait is over, runs the callback.
bool CoroutineHandler::Wait::MoveNext() {
    if (!callAction) {
        callAction = true;
        return true;
    }
    if (callback) {
        try {
            callback();
        } catch (const std::exception& e) {
            // A callback that throws a std::exception is logged and does not end a repeating wait.
            Utils::LogException(e, "CoroutineHandler");
        }
    }
    if (!repeating) return false;
    if (instruction.nested) {
        try {
            // Without this a finished WaitRealtime would end at once on every later round. The new
            // interval counts from now, after the callback: a 2 s wait that fires at 12.01 is next
            // due at 14.01.
            instruction.nested->Reset();
        } catch (...) {
            // An instruction that cannot be re-armed is yielded as it is.
        }
    }
    return true;
}

void CoroutineHandler::Wait::Reset() {
    if (instruction.nested) {
        try {
            instruction.nested->Reset();
        } catch (...) {
        }
    }
    // Makes the next step yield the instruction again before the callback can run.
    callAction = false;
}

// The clock starts at construction, not at the first step. The end time is a double because a
// float near 100000 s can only step by about 0.008 s.
CoroutineHandler::WaitRealtime::WaitRealtime(float time)
    : waitTime(engine::Time::unscaledTimeAsDouble() + time), delay(time) {}

bool CoroutineHandler::WaitRealtime::MoveNext() {
    return engine::Time::unscaledTimeAsDouble() < waitTime;
}

void CoroutineHandler::WaitRealtime::Reset() {
    waitTime = engine::Time::unscaledTimeAsDouble() + delay;
}

// ---- hosts --------------------------------------------------------------------------

CoroutineHandler::ForThisScene* CoroutineHandler::SceneHost() {
    // The host is made on first use, so scenes that start no bound routine get no extra object.
    if (!*onScene_) {
        engine::GameObject* g = engine::GameObject::Create("CoroutineOnScene");
        *onScene_ = g->AddComponent<ForThisScene>();
    }
    return onScene_->get();
}

engine::Component* CoroutineHandler::Host(bool bindOnScene) {
    if (bindOnScene) return SceneHost();
    CheckAgent();
    return agent();
}

engine::RoutineHandle CoroutineHandler::Start(engine::Enumerator routine, bool bindOnScene) {
    // Tested before a host is looked up, so an empty routine creates nothing.
    if (!routine) return {};
    if (bindOnScene) return SceneHost()->StartCoroutine(std::move(routine));
    CheckAgent();
    return agent()->StartCoroutine(std::move(routine));
}

engine::RoutineHandle CoroutineHandler::Start(engine::YieldInstruction instruction,
                                              std::function<void()> callback, bool bindOnScene,
                                              bool repeating) {
    return Start(
        engine::Enumerator(std::make_shared<Wait>(std::move(instruction), std::move(callback), repeating)),
        bindOnScene);
}

// A handle does not say here which host runs it, so both are asked. Neither is created just to
// stop something.
void CoroutineHandler::Stop(const engine::RoutineHandle& handle) {
    if (!handle) return;
    if (agent()) agent()->StopCoroutine(handle);
    if (*onScene_) (*onScene_)->StopCoroutine(handle);
}

void CoroutineHandler::Stop(const engine::Enumerator& routine) {
    if (!routine) return;
    if (agent()) agent()->StopCoroutine(routine);
    if (*onScene_) (*onScene_)->StopCoroutine(routine);
}

void CoroutineHandler::StopAllOnScene() {
    if (*onScene_) (*onScene_)->StopAllCoroutines();
}

std::shared_ptr<CoroutineHandler::Wait> CoroutineHandler::InstructionCallback(
    engine::YieldInstruction instruction, std::function<void()> callback, bool repeating) {
    // Only builds the step; it does not run until the caller starts it.
    return std::make_shared<Wait>(std::move(instruction), std::move(callback), repeating);
}

// ---- delayed calls ------------------------------------------------------------------

engine::RoutineHandle DelayedCallHandler::DelayedCallScaled(std::function<void()> callback, float t,
                                                            bool undestroyable) {
    // The flag is inverted on the way: undestroyable means not bound to the scene.
    return CoroutineHandler::Start(
        engine::Enumerator(std::make_shared<CoroutineHandler::Wait>(t, std::move(callback), false, false)),
        !undestroyable);
}

engine::RoutineHandle DelayedCallHandler::Invoke(const void*, std::function<void()> callback, float time,
                                                 bool realtime, bool undestroyable) {
    if (!callback) throw engine::ArgumentNullException("callback");
    // With a 0.016 s frame, a time of 0.01 goes to the queue and 0.02 becomes a Wait. The
    // comparison uses deltaTime() even for realtime calls. A queued call belongs to no scene host,
    // and its empty handle cannot stop it.
    if (time < engine::Time::deltaTime()) {
        NextFrameCall::Add(NextFrameCall::Action(std::move(callback)));
        return {};
    }
    return CoroutineHandler::Start(engine::Enumerator(std::make_shared<CoroutineHandler::Wait>(
                                       time, std::move(callback), false, realtime)),
                                   !undestroyable);
}

engine::RoutineHandle DelayedCallHandler::InvokeRepeating(const void*, std::function<void()> callback,
                                                          float repeat_rate, bool realtime,
                                                          bool undestroyable) {
    if (!callback) throw engine::ArgumentNullException("callback");
    if (repeat_rate <= 0) throw engine::ArgumentException("cannot be zero", "repeat_rate");
    // The first call comes after one full interval, not immediately.
    return CoroutineHandler::Start(engine::Enumerator(std::make_shared<CoroutineHandler::Wait>(
                                       repeat_rate, std::move(callback), true, realtime)),
                                   !undestroyable);
}

// ---- smooth step --------------------------------------------------------------------

DoSmoothInstruction::DoSmoothInstruction(float cur, float tgt, float duration,
                                         std::function<void(float)> onChange)
    : startValue(cur, 0, 0), target(tgt, 0, 0), changeFloat(std::move(onChange)) {
    if (duration > 0) {
        current = {cur, 0, 0};
        // Speed in units per second: 0 to 10 over 2 s gives 5. If both ends are equal it is 0, and
        // the first step reports the value and finishes.
        multiplier = std::fabs(tgt - cur) / duration;
    } else {
        // Without a duration the value starts on the target, so the first step reports it and
        // completes.
        current = target;
    }
}

DoSmoothInstruction::DoSmoothInstruction(engine::Vector3 cur, engine::Vector3 tgt, float duration,
                                         std::function<void(engine::Vector3)> onChange)
    : startValue(cur), target(tgt), changeVector(std::move(onChange)) {
    if (duration > 0) {
        current = cur;
        multiplier = engine::Vector3::Distance(cur, tgt) / duration;
        likeVector = true;
    } else {
        current = target;
    }
}

DoSmoothInstruction& DoSmoothInstruction::OnComplete(std::function<void()> c) {
    if (c) complete.push_back(std::move(c));
    return *this;
}
DoSmoothInstruction& DoSmoothInstruction::SetUnscaleTime(bool u) {
    unscaledTime = u;
    return *this;
}
DoSmoothInstruction& DoSmoothInstruction::SetLoop(int count, bool yoyo) {
    // Stores the runs left after the first: 3 becomes 2, and 0 or 1 means a single run. A negative
    // count is kept and never reaches 0, so it loops until stopped.
    loopCount = count > 0 ? count - 1 : count;
    likeYoyo = yoyo;
    return *this;
}
DoSmoothInstruction& DoSmoothInstruction::From() {
    std::swap(current, target);
    return *this;
}

bool DoSmoothInstruction::MoveNext() {
    if (done_) return false;
    if (multiplier != 0) {
        float dt = unscaledTime ? engine::Time::unscaledDeltaTime() : engine::Time::deltaTime();
        float step = dt * multiplier;
        if (likeVector) {
            float dist = engine::Vector3::Distance(current, target);
            // Landing exactly on the target keeps the value from overshooting and lets the exact
            // comparison below succeed. With 1 unit left and a step of 2.5 it lands on the target.
            // A zero distance is also caught here, before the division.
            if (dist == 0 || step >= dist)
                current = target;
            else
                current = current + (target - current) / dist * step;
        } else {
            current.x = engine::Mathf::MoveTowards(current.x, target.x, step);
        }
    }
    // Reported before the end test, so listeners receive the final value ahead of the completion
    // callbacks.
    if (changeFloat) changeFloat(current.x);
    if (changeVector) changeVector(current);
    bool atTarget = likeVector ? (current.x == target.x && current.y == target.y && current.z == target.z)
                               : (current.x == target.x);
    if (!atTarget) return true;
    if (loopCount == 0) {
        // Set before the callbacks, so stepping the routine again, even from one of them, cannot
        // complete it twice.
        done_ = true;
        for (auto& c : complete)
            c();
        return false;
    }
    // Yoyo swaps the ends, so 0 to 10 is followed by 10 to 0, and each leg uses up one loop:
    // SetLoop(2, true) goes there and back once. Otherwise the value jumps back to the start; that
    // jump is not reported itself, only the step after it.
    if (likeYoyo) {
        engine::Vector3 reached = current;
        target = startValue;
        startValue = reached;
    } else {
        current = startValue;
    }
    if (loopCount > 0) --loopCount;
    return true;
}

void RegisterRoutines() {
    engine::RegisterComponent<CoroutineHandler>("CoroutineHandler");
    engine::RegisterComponent<CoroutineHandler::ForThisScene>("CoroutineHandler.ForThisScene");
}

}  // namespace framework
