/*
 * Keeps one pause flag and pushes each change of it to the time scale, the audio listener and the
 * subscribers. SetPause is where the flag changes; buttons, keys, the panel and the application's
 * notifications lead there. Its second argument decides whether the request is also stored as
 * chosen. The panel follows through the pause event while it is enabled, and reads the flag itself
 * when it is enabled or started.
 */
#include "framework/ui/PauseManager.h"

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "framework/ads/AdsInterop.h"
#include "framework/core/ApplicationEvents.h"
#include "framework/core/AwakeStatic.h"
#include "framework/core/Routines.h"
#include "framework/scenes/SceneLoaderBase.h"
#include "framework/scenes/SceneOffers.h"
#include "framework/ui/BackKey.h"

namespace framework {

bool PauseManager::UpdateTimeScale::MoveNext() {
    // Ending here leaves the handle not running, which lets the next pause start a new routine.
    if (!IsPaused()) return false;
    engine::Time::SetTimeScale(0);
    return true;
}

void PauseManager::StaticAwake() {
    AwakeStatic::Done(typeid(PauseManager));
    ApplicationEventAgent::OnPause() += &PauseManager::OnApplicationPause;
}

void PauseManager::OnApplicationPause(bool pause) {
    // A chosen pause outlasts the background; a visible full-screen ad owns the pause.
    if (S().game_paused || AdsInterop::isFullscreenAdVisible()) return;
    // Unsaved, so the return can undo it: going to the background gives paused = true with
    // game_paused still false, and the later call with false passes the check above and resumes.
    SetPause(pause, false);
}

void PauseManager::TogglePause() {
    // Toggles the actual state, not the chosen one: during an automatic pause this resumes, and
    // the result is saved as chosen.
    SetPause(!S().paused, true);
}

void PauseManager::SetPause(bool pause, bool save_state) {
    State& s = S();
    // Repeated requests stop here, so subscribers hear changes only.
    if (s.paused == pause) {
        // A saved request for the state the game is already in still makes it chosen.
        if (save_state) s.game_paused = pause;
        return;
    }
    // The flag is written before any effect, so the routine and the subscribers called below
    // already read the new state.
    s.paused = pause;
    if (save_state) s.game_paused = pause;
    // Resuming sets 1 whatever the scale was before the pause.
    engine::Time::SetTimeScale(pause ? 0.0f : 1.0f);
    engine::AudioListener::SetPause(pause);
    // A pause that follows a resume before the next fixed step finds the old routine still running
    // and keeps it, so two never run together.
    if (pause && !s.updater.IsRunning()) s.updater = CoroutineHandler::Start(UpdateTimeScale());
    s.pauseEvent.Invoke(pause);
}

// ---- the panel ------------------------------------------------------------------------

void PausePanel::Start() {
    DialoguePanel::Start();
    // Looked up before the pause is shown below, because ShowPannel leaves the sleep timeout alone
    // while this is empty.
    sleeplessScene = SceneLoaderBase::FindOffer<SleeplessSceneBaseOffer>();
    // A scene that starts while the game is paused shows the pause at once.
    if (PauseManager::IsPaused() && !AdsInterop::isFullscreenAdVisible()) ShowPannel(true, false);
}

void PausePanel::OnEnable() {
    DialoguePanel::OnEnable();
    // The event reports only changes, so the panel first catches up with a pause made while it was
    // disabled.
    OnPause(PauseManager::IsPaused());
    PauseManager::OnPause() += SafeEvent<bool>::Handler::Bind(this, &PausePanel::OnPause);
    if (show_on_esc) BackKey::SetSceneAction(this, [this] { OnKey(); });
}

void PausePanel::OnDisable() {
    DialoguePanel::OnDisable();
    // Unsubscribed before the resume below, so that resume does not call back into a panel being
    // disabled.
    PauseManager::OnPause() -= SafeEvent<bool>::Handler::Bind(this, &PausePanel::OnPause);
    if (PauseManager::IsPaused()) PauseManager::SetPause(false);
    BackKey::ClearSceneAction(this);
}

void PausePanel::OnPause(bool pause) {
    if (AdsInterop::isFullscreenAdVisible()) return;
    if (pause != pannelVisible) ShowPannel(pause, true);
}

void PausePanel::OnKey() {
    PauseManager::TogglePause();
}

void PausePanel::OnBlockerClick() {
    PauseManager::SetPause(false);
}

void PausePanel::ShowPannel(bool param, bool use_tween) {
    DialoguePanel::ShowPannel(param, use_tween);
    if (!sleeplessScene) return;
    // A visible panel passes false whatever the scene; hiding it passes the answer for the current
    // scene.
    if (param)
        SleeplessSceneBaseOffer::SetSleepTimeout(false);
    else
        SleeplessSceneBaseOffer::SetSleepTimeout(
            sleeplessScene->IsNotSleep(SceneLoaderBase::GetCurrentSceneName()));
}

void PausePanel::OnApplicationPause(bool paused) {
    // Saved as a chosen pause, unlike the manager's own reaction, so the game stays paused after
    // the return until something resumes it.
    if (paused && !ignore_application_pause) PauseManager::SetPause(true);
}

void RegisterPauseManager() {
    engine::RegisterComponent<PausePanel, DialoguePanel>("PausePanel", [](auto& t) {
        t.Field("show_on_esc", &PausePanel::show_on_esc)
            .Field("ignore_application_pause", &PausePanel::ignore_application_pause)
            .Method("IgnoreApplicationPause", &PausePanel::IgnoreApplicationPause);
    });
    engine::RegisterComponent<PauseButton>("PauseButton",
                                           [](auto& t) { t.Field("pause", &PauseButton::pause); });
    engine::RegisterComponent<PauseToggleButton>("PauseToggleButton");
    engine::RegisterEntryPoint(engine::EntryPhase::AfterSceneLoad, "PauseManager.StaticAwake",
                               [] { PauseManager::StaticAwake(); });
}

}  // namespace framework
