#pragma once
// Start-up of the tween library (the after-load entry point "TweenInit.InitDefault") and its
// pause handling: a pause stops every tween and remembers which were paused, a resume plays
// exactly those again.
#include <optional>
#include <vector>

#include "engine/core/Statics.h"
#include "engine/tween/Tween.h"

namespace framework {

class TweenInit {
public:
    static void InitDefault();
    // The pause handler subscribed to PauseManager::OnPause.
    static void OnPause(bool paused);
    // The tweens a pause stopped, until the resume; empty when there is none.
    static const std::optional<std::vector<engine::tween::TweenPtr>>& pausedTweens() { return *paused_; }

private:
    static inline engine::Static<std::optional<std::vector<engine::tween::TweenPtr>>> paused_;
};

}  // namespace framework
