#pragma once
// One finger hint: gesture primitives played one after the other on one pooled finger, the
// whole list repeated `loops` times. Owners watch for the child's touch in the update callback
// and stop (or hide) the hint:
//
//   hint = std::make_shared<FingerTutorial>(std::make_shared<Tap>(button, true)->SetLoops(-1));
//   hint->SetLoops(1000)->OnUpdate([this] { Check(); })->Play();
//
// A tutorial owns its finger from construction until Stop() or Complete(); playing it again
// takes a finger from the pool anew (the old one may serve another hint by then, or be gone
// with its scene). Dropping the last handle of a tutorial stops it. Without a finger template
// a tutorial does nothing.
//
// The chain is one task (Steps): for each loop, for each primitive, play it and wait for its
// completion. It goes on inside the completion callback, so the next gesture starts in the
// same frame as the last one ended. Hiding or pausing leaves it waiting; Play() starts it
// afresh, Stop() ends it.
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "framework/core/Task.h"
#include "framework/tutorials/Finger.h"
#include "framework/tutorials/TutorialPrimitives.h"

namespace framework::Zuno_Tutorials {

class FingerTutorial : public std::enable_shared_from_this<FingerTutorial> {
public:
    using Callback = std::function<void()>;
    using PrimitivePtr = std::shared_ptr<TutorialPrimitiveBase>;

    explicit FingerTutorial(PrimitivePtr primitive);
    explicit FingerTutorial(std::vector<PrimitivePtr> primitives);
    ~FingerTutorial();
    FingerTutorial(const FingerTutorial&) = delete;
    FingerTutorial& operator=(const FingerTutorial&) = delete;

    std::vector<Callback> OnCompleteCallbacks;
    int loops = 1;
    engine::Ref<Finger> finger;
    PrimitivePtr activePrimitive, firstPrimitive, lastPrimitive;
    bool isPlaying = false;
    engine::tween::TweenPtr hideFingerTween;  // keeps the update callback running while hidden
    Callback onUpdateCallback;
    std::vector<PrimitivePtr> primitiveList;

    // Playing and holding a living finger.
    bool IsPlaying() const;

    // From the first primitive; a finished tutorial starts its count of loops again.
    void Play();
    // Ends without completion callbacks; the finger goes back to the pool.
    void Stop();
    // Freezes the active primitive and the hand; Show() or Play() goes on.
    void Pause();
    // Shows the finger and plays the active primitive again from its start.
    void Show();
    // Hides the finger; the update callback keeps running every frame, so the owner can show
    // the hint again.
    void Hide();
    // Completes the active primitive: the chain moves to the next one, loops, or ends.
    void NextStep();
    void Complete();
    // Counts a loop: the chain starts again from the first primitive, or, the loops done,
    // the active primitive is killed and the tutorial completes.
    void AddLoop();
    // Makes `primitive` the active one and plays it; the chain goes on from it.
    void PlayPrimitive(const PrimitivePtr& primitive);

    std::shared_ptr<FingerTutorial> SetLoops(int count);
    std::shared_ptr<FingerTutorial> OnComplete(Callback callback);
    // Added to every primitive's update list.
    std::shared_ptr<FingerTutorial> OnUpdate(Callback callback);
    // A tutorial has no steps of its own: nothing is registered.
    std::shared_ptr<FingerTutorial> OnStepComplete(Callback callback);

private:
    Finger* LiveFinger() const;
    // Makes sure this tutorial holds a living finger; false when none can be had.
    bool EnsureFinger();
    void TakeFinger();
    void ReleaseFinger();
    void KillHideTween();
    // Chain callbacks reach the tutorial only while it exists.
    template <class F>
    Callback Chain(F f);

    // The chain from primitive `from` on, which it plays first.
    Task<> Steps(size_t from);
    void StartSteps(size_t from);
    void EndSteps();
    void Activate(const PrimitivePtr& primitive);
    // Waits for the completion of the primitive at `index` of the list.
    CallbackWait Completion(size_t index);
    void Completed(size_t index);

    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    TaskHandle steps_;
    static constexpr size_t kNone = static_cast<size_t>(-1);
    size_t awaited_ = kNone;  // the index the chain waits at
    Callback goOn_;           // resumes the chain there
    bool holdsFinger_ = false;
    int loopsSet_ = 1;  // what a finished tutorial counts down from again
};

}  // namespace framework::Zuno_Tutorials
