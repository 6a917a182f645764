#pragma once
// The application's one pause switch: pausing stops game time (time scale 0) and every sound,
// resuming restores them, and subscribers hear it (the tweens follow). A pause chosen by the
// player or the game is remembered, so coming back from the background does not undo it;
// the automatic pause while the application is in the background is not.
#include "engine/core/Routine.h"
#include "engine/core/Statics.h"
#include "framework/core/SafeEvent.h"
#include "framework/ui/ClickBases.h"
#include "framework/ui/DialoguePanel.h"

namespace framework {

class SleeplessSceneBaseOffer;

class PauseManager {
public:
    // While paused, puts the time scale back to 0 at every fixed step (code that set it
    // meanwhile is undone); ends at the first step after the resume.
    class UpdateTimeScale : public engine::IEnumerator {
    public:
        engine::YieldInstruction fixedDelay = engine::WaitForFixedUpdate();
        bool MoveNext() override;
        engine::YieldInstruction Current() const override { return fixedDelay; }
    };

    // The after-load entry point: follows the application's pause notifications.
    static void StaticAwake();
    static void OnApplicationPause(bool pause);
    static void SetPause(bool pause) { SetPause(pause, true); }
    static void SetPause(bool pause, bool save_state);
    static void TogglePause();
    static bool IsPaused() { return S().paused; }
    // The state last chosen by the player or the game.
    static bool game_paused() { return S().game_paused; }
    static SafeEvent<bool>& OnPause() { return S().pauseEvent; }

private:
    struct State {
        SafeEvent<bool> pauseEvent;
        bool paused = false;
        bool game_paused = false;
        engine::RoutineHandle updater;
    };
    static State& S() { return *state_; }
    static inline engine::Static<State> state_;
};

// The dialog panel shown while the game is paused. A tap on its background or the back key
// resumes; disabled with its scene, it resumes the game.
class PausePanel : public DialoguePanel {
public:
    bool show_on_esc = true;
    bool ignore_application_pause = true;
    std::shared_ptr<SleeplessSceneBaseOffer> sleeplessScene;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnPause(bool pause);
    void OnKey();
    void OnBlockerClick() override;
    void OnBackKey() override { PauseManager::SetPause(false); }
    void ShowPannel(bool param, bool use_tween) override;
    void OnApplicationPause(bool paused) override;
    void IgnoreApplicationPause(bool param) { ignore_application_pause = param; }
};

class PauseButton : public ButtonClickHandler {
public:
    bool pause = true;
    void OnButtonClick() override { PauseManager::SetPause(pause); }
};

class PauseToggleButton : public ButtonClickHandler {
public:
    void OnButtonClick() override { PauseManager::TogglePause(); }
};

}  // namespace framework
