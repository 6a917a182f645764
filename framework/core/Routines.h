#pragma once
// Routine hosts that outlive or follow a scene, wait steps, delayed calls, and the small
// smooth-step routine.
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "framework/core/ServiceContainer.h"
#include "framework/core/Task.h"

namespace framework {

class CoroutineHandler : public AgentObject<CoroutineHandler> {
public:
    // The per-scene host: lives on "CoroutineOnScene" in the active scene and ends with it.
    class ForThisScene : public engine::Component {};

    // A routine step: the first step yields `instruction`; each later one runs `callback`
    // and ends unless repeating (then the instruction is re-armed and yielded again).
    class Wait : public engine::IEnumerator {
    public:
        Wait(engine::YieldInstruction instruction, std::function<void()> callback, bool repeating);
        Wait(float delay, std::function<void()> callback, bool repeating, bool realtime);
        bool MoveNext() override;
        engine::YieldInstruction Current() const override { return instruction; }
        void Reset() override;
        engine::YieldInstruction instruction;
        std::function<void()> callback;
        bool repeating = false;
        bool callAction = false;
    };

    // Runs while unscaled time is below the end time (one frame per step).
    class WaitRealtime : public engine::IEnumerator {
    public:
        explicit WaitRealtime(float time);
        bool MoveNext() override;
        engine::YieldInstruction Current() const override { return nullptr; }
        void Reset() override;
        double waitTime = 0;
        float delay = 0;
    };

    static engine::RoutineHandle Start(engine::Enumerator routine, bool bindOnScene = false);
    template <class R, class = std::enable_if_t<std::is_base_of_v<engine::IEnumerator, R>>>
    static engine::RoutineHandle Start(R&& routine, bool bindOnScene = false) {
        return Start(engine::Enumerator(std::make_shared<std::decay_t<R>>(std::move(routine))), bindOnScene);
    }
    static engine::RoutineHandle Start(engine::YieldInstruction instruction, std::function<void()> callback,
                                       bool bindOnScene, bool repeating);
    static engine::RoutineHandle StartOnScene(engine::Enumerator routine) {
        return Start(std::move(routine), true);
    }
    // Runs a task on the persistent host, or on the per-scene one (it ends with the scene).
    template <class T>
    static TaskHandle StartTask(Task<T>&& task, bool bindOnScene = false) {
        return framework::StartTask(Host(bindOnScene), std::move(task));
    }
    static void Stop(const engine::RoutineHandle& handle);
    static void Stop(const engine::Enumerator& routine);
    static void StopAllOnScene();
    static std::shared_ptr<Wait> InstructionCallback(engine::YieldInstruction instruction,
                                                     std::function<void()> callback, bool repeating);
    static ForThisScene* coroutinesOnScene() { return onScene_->get(); }

private:
    static ForThisScene* SceneHost();
    static engine::Component* Host(bool bindOnScene);
    static inline engine::Static<engine::Ref<ForThisScene>> onScene_;
};

class DelayedCallHandler {
public:
    static engine::RoutineHandle DelayedCallScaled(std::function<void()> callback, float t,
                                                   bool undestroyable);
    // A time shorter than the current frame queues the call for the next frame (no handle).
    static engine::RoutineHandle Invoke(const void* any, std::function<void()> callback, float time,
                                        bool realtime, bool undestroyable);
    static engine::RoutineHandle InvokeRepeating(const void* any, std::function<void()> callback,
                                                 float repeat_rate, bool realtime, bool undestroyable);
};

// Moves a float or a vector towards a target at constant speed, one step a frame.
class DoSmoothInstruction : public engine::IEnumerator {
public:
    DoSmoothInstruction(float current, float target, float duration, std::function<void(float)> onChange);
    DoSmoothInstruction(engine::Vector3 current, engine::Vector3 target, float duration,
                        std::function<void(engine::Vector3)> onChange);
    DoSmoothInstruction& OnComplete(std::function<void()> complete);
    DoSmoothInstruction& SetUnscaleTime(bool unscale);
    DoSmoothInstruction& SetLoop(int loopCount, bool likeYoyo);
    DoSmoothInstruction& From();
    bool MoveNext() override;
    engine::YieldInstruction Current() const override { return nullptr; }

    engine::Vector3 startValue, current, target;
    float multiplier = 0;
    bool likeVector = false;
    bool unscaledTime = false;
    int loopCount = 0;
    bool likeYoyo = false;
    std::vector<std::function<void()>> complete;
    std::function<void(float)> changeFloat;
    std::function<void(engine::Vector3)> changeVector;

private:
    bool done_ = false;
};

}  // namespace framework
