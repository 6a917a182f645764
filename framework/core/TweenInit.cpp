#include "framework/core/TweenInit.h"

#include "engine/core/Engine.h"
#include "framework/core/AwakeStatic.h"
#include "framework/ui/PauseManager.h"

namespace framework {

using engine::tween::Tweens;

void TweenInit::InitDefault() {
    AwakeStatic::Done(typeid(TweenInit));
    // Tweens are never recycled, so handles stay valid. Safe mode (tweens of destroyed targets
    // die quietly) is also the library's default, which the editor keeps.
    const bool safeMode = true;
    Tweens::Init(/*recycle=*/false, safeMode, /*verbose=*/true);
    Tweens::SetCapacity(200, 10);
    PauseManager::OnPause() += &TweenInit::OnPause;
}

void TweenInit::OnPause(bool paused) {
    if (paused) {
        Tweens::PauseAll();
        // Tweens paused before this pause are in the list too, so a resume plays them as well.
        *paused_ = Tweens::PausedTweens();
        return;
    }
    if (!paused_->has_value()) return;
    // Dropped before playing: a tween's play callback may pause again and store a new list.
    std::vector<engine::tween::TweenPtr> list = std::move(**paused_);
    paused_->reset();
    for (auto& t : list)
        t->Play();
}

void RegisterTweenInit() {
    engine::RegisterEntryPoint(engine::EntryPhase::AfterSceneLoad, "TweenInit.InitDefault",
                               [] { TweenInit::InitDefault(); });
}

}  // namespace framework
