/*
 * Ties event subscriptions to the agent objects that raise the events. The accessors carry hooks
 * that create an agent on demand, so subscribers need not set one up. The orientation agent is
 * also switched on and off with its listeners, since it polls in Update.
 */
#include "framework/core/ApplicationEvents.h"

#include "engine/core/Application.h"
#include "engine/core/Prefs.h"
#include "engine/core/Reflection.h"

namespace framework {

static bool EnsureAgent() {
    ApplicationEventAgent::CheckAgent();
    return true;
}
EventAccessor<bool> ApplicationEventAgent::OnPause() {
    return {*pause_, EnsureAgent};
}
EventAccessor<bool> ApplicationEventAgent::OnFocus() {
    return {*focus_, EnsureAgent};
}
EventAccessor<> ApplicationEventAgent::OnQuit() {
    return {*quit_, EnsureAgent};
}

// Listeners run before the save, so preferences they change while quitting are still written.
void ApplicationEventAgent::OnApplicationQuit() {
    quit_->Invoke();
    engine::PlayerPrefs::Save();
}

bool OrientationMonitor::CheckLandscapeOrientation() {
    auto o = engine::Screen::orientation();
    return o == engine::ScreenOrientation::LandscapeLeft || o == engine::ScreenOrientation::LandscapeRight;
}

bool OrientationMonitor::MayRotateBothWays() {
    auto& s = engine::Screen::State();
    return (s.autorotateToLandscapeLeft || s.autorotateToLandscapeRight) &&
           (s.autorotateToPortrait || s.autorotateToPortraitUpsideDown);
}

EventAccessor<> OrientationMonitor::OnOrientationChanged() {
    EventAccessor<> acc(
        *changed_,
        [] {
            if (!MayRotateBothWays()) return false;
            CheckAgent();
            return true;
        },
        [] {
            if (agent() && !*changed_) agent()->SetEnabled(false);
        });
    // An agent that wakes before the first listener is in disables itself in OnAgentAwake, so it
    // has to be enabled after the add.
    acc.AfterAdd([] {
        if (agent() && *changed_) agent()->SetEnabled(true);
    });
    return acc;
}

bool OrientationMonitor::IsLandscape() {
    CheckAgent();
    return agent()->landscape;
}

void OrientationMonitor::OnAgentAwake() {
    // Without this, a start in portrait would be reported as a change from the default true.
    landscape = CheckLandscapeOrientation();
    SetEnabled(static_cast<bool>(*changed_));
}

void OrientationMonitor::Update() {
    if (!*changed_) return;
    bool now = CheckLandscapeOrientation();
    if (now != landscape) {
        // Stored before the event, so a listener that calls IsLandscape gets the new value.
        // Turning from LandscapeLeft to LandscapeRight raises nothing.
        landscape = now;
        changed_->Invoke();
    }
}

void RegisterApplicationEvents() {
    engine::RegisterComponent<ApplicationEventAgent>("ApplicationEventAgent");
    engine::RegisterComponent<OrientationMonitor>("OrientationMonitor");
}

}  // namespace framework
