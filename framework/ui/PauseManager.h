#pragma once
// The application's pause switch. For now only its event: subscribers hear true when the game
// pauses and false when it resumes. The switch itself raises it.
#include "engine/core/Statics.h"
#include "framework/core/SafeEvent.h"

namespace framework {

class PauseManager {
public:
    static SafeEvent<bool>& OnPause() { return *pauseEvent_; }

private:
    static inline engine::Static<SafeEvent<bool>> pauseEvent_;
};

}  // namespace framework
