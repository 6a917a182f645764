/*
 * Shows finger hints one after another in an endless cycle, skipping those whose objects are not
 * set. Cycle builds a gesture and passes it to Show, which replaces the running finger and hooks
 * Check into its updates. Check can stop the hint early, but the cycle keeps its own timing.
 */
#include "framework/samples/HintShowcase.h"

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace framework::Zuno_Tutorials {

void RegisterHintShowcase() {
    engine::RegisterComponent<HintShowcase>("HintShowcase", [](auto& t) {
        t.Field("tapTarget", &HintShowcase::tapTarget)
            .Field("dragFrom", &HintShowcase::dragFrom)
            .Field("dragTo", &HintShowcase::dragTo)
            .Field("wipeTarget", &HintShowcase::wipeTarget)
            .Field("secondsPerHint", &HintShowcase::secondsPerHint)
            .Field("dragSeconds", &HintShowcase::dragSeconds)
            .Field("stopOnTouch", &HintShowcase::stopOnTouch);
    });
}

void HintShowcase::Awake() {
    FingerManager::Init();
}

void HintShowcase::Start() {
    StartCoroutine(Cycle());
}

void HintShowcase::OnDestroy() {
    // Stopped explicitly because finger is shared, so resetting this pointer alone need not end
    // it.
    if (finger) finger->Stop();
    finger.reset();
}

void HintShowcase::Check() {
    if (!stopOnTouch || !finger || !finger->IsPlaying()) return;
    if (!engine::Input::GetMouseButtonDown(0) && engine::Input::touchCount() == 0) return;
    finger->Stop();
    engine::Debug::Log("HintShowcase: " + current_ + " stopped by a touch");
}

void HintShowcase::Show(const std::string& name, std::shared_ptr<TutorialPrimitiveBase> gesture) {
    // Ends the previous hint, so two fingers are not on show together.
    if (finger) finger->Stop();
    current_ = name;
    ++shown_;
    engine::Ref<HintShowcase> self = this;
    finger = std::make_shared<FingerTutorial>(std::move(gesture));
    // The callback holds an engine reference and tests it, since an update may come after this
    // component is gone.
    finger->SetLoops(1000)->OnUpdate([self] {
        if (self) self->Check();
    });
    finger->Play();
    engine::Debug::Log("HintShowcase: " + name);
}

engine::Routine HintShowcase::Cycle() {
    // A zero or negative setting falls back to one second.
    const float wait = secondsPerHint > 0 ? secondsPerHint : 1.0f;
    for (;;) {
        if (tapTarget) {
            Show("Tap", std::make_shared<Tap>(tapTarget.get(), true)->SetLoops(-1));
            co_yield engine::WaitForSeconds(wait);
        }
        if (dragFrom && dragTo) {
            // Positions are read when the hint starts; an object moved meanwhile counts from the
            // next round.
            auto drag = std::make_shared<DragNDrop>(dragFrom->position(), dragTo->position(), dragSeconds);
            Show("DragNDrop", drag->SetLoops(-1, LoopType::Restart));
            co_yield engine::WaitForSeconds(wait);
        }
        if (wipeTarget) {
            Show("Wipe", std::make_shared<Wipe>(wipeTarget.get())->SetLoops(-1));
            co_yield engine::WaitForSeconds(wait);
        }
        // With no targets set nothing above yields, and the loop would spin forever without this
        // wait.
        if (!tapTarget && !(dragFrom && dragTo) && !wipeTarget) co_yield engine::WaitForSeconds(wait);
    }
}

}  // namespace framework::Zuno_Tutorials
