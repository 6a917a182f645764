/*
 * Turns engine callbacks on two agent components into static events. The engine calls the
 * overrides on an agent instance, and these invoke events held in static storage, so subscribers
 * need no instance. Subscribing through the On... accessors also takes care of creating the agent.
 */
#pragma once
// Application pause, focus and quit as framework events, and the orientation monitor.
#include "framework/core/EventAccessor.h"
#include "framework/core/SafeEvent.h"
#include "framework/core/ServiceContainer.h"

namespace framework {

class ApplicationEventAgent : public AgentObject<ApplicationEventAgent> {
public:
    static EventAccessor<bool> OnPause();
    static EventAccessor<bool> OnFocus();
    static EventAccessor<> OnQuit();
    // Gives the event itself, without the hook that creates the agent; a listener added this way
    // hears nothing until an agent exists.
    static SafeEvent<bool>& applicationPause() { return *pause_; }
    static SafeEvent<bool>& applicationFocus() { return *focus_; }
    static SafeEvent<>& applicationQuit() { return *quit_; }

    void OnApplicationPause(bool paused) override { pause_->Invoke(paused); }
    void OnApplicationFocus(bool focus) override { focus_->Invoke(focus); }
    void OnApplicationQuit() override;

private:
    static inline engine::Static<SafeEvent<bool>> pause_, focus_;
    static inline engine::Static<SafeEvent<>> quit_;
};

class OrientationMonitor : public AgentObject<OrientationMonitor> {
public:
    static EventAccessor<> OnOrientationChanged();
    static bool IsLandscape();
    static bool CheckLandscapeOrientation();
    static SafeEvent<>& changed() { return *changed_; }
    bool landscape = true;
    void Update() override;

protected:
    void OnAgentAwake() override;

private:
    static bool MayRotateBothWays();
    static inline engine::Static<SafeEvent<>> changed_;
};

}  // namespace framework
