#pragma once
// A scene switch in progress: covers the screen with the service fade, asks the offers,
// loads waiting resources and the target scene while reporting progress, waits for the new
// scene, and uncovers the screen. Each kind writes its switch as one task (Steps) that reads
// in the order things happen.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "framework/core/SafeEvent.h"
#include "framework/core/Settings.h"
#include "framework/core/Task.h"
#include "framework/scenes/SceneOffers.h"

namespace framework {

class TransitionHandler : public std::enable_shared_from_this<TransitionHandler> {
public:
    static constexpr uint8_t loadStateAwake = 0, loadStateWaitOfPrepare = 1, loadStatePrepare = 2;

    TransitionHandler(std::string scene, float duration);
    virtual ~TransitionHandler() = default;
    virtual std::string ClassName() const = 0;

    float fade_out_duration, fade_in_duration;
    bool visible_loading_ui = true;
    bool handle_loadables = true;
    bool allow_screen_obscured_event = true;
    engine::Color fade_color{0, 0, 0, 0};
    std::string target_scene;
    uint8_t loadState = loadStateAwake;
    bool allow_done_transition = true;

    TransitionHandler& VisibleLoading(bool v);
    TransitionHandler& FadeColor(engine::Color c);
    TransitionHandler& HandleILoadable(bool v);
    TransitionHandler& FadeInDuration(float d);
    TransitionHandler& FadeOutDuration(float d);
    TransitionHandler& AllowScreenObscuredEvent(bool allow);
    virtual TransitionHandler& AllowSceneActivation(bool allow);
    TransitionHandler& AllowSceneActivation() { return AllowSceneActivation(true); }
    bool IsSceneActivationAllowed() const { return allow_done_transition; }

    bool IsValid();
    void NextFrameInit();
    void ScreenObscured();
    // The loader's offers between `current_scene` and the target.
    OfferReply CheckAllOffers(const std::string& current_scene);
    // Starts the steps of this kind of transition.
    void PrepareTransition();
    virtual void CompleteOffer(ISceneOffer* sceneOffer) {}
    virtual void Complete();
    static void Stop();

protected:
    // The whole switch from the covering fade on, top to bottom.
    virtual Task<> Steps() = 0;
    // Whether the loader still holds this transition: one it no longer holds is over.
    bool IsCurrent() const;
    // After an offer answered ShowWithAds: until the ad has gone (at once if it already has).
    Task<> UntilAdsDone();
    // The waiting loadables; with onlyIfWaiting nothing (not even a frame) when none wait.
    Task<> Resources(bool onlyIfWaiting);
    TaskHandle steps_;
};
using TransitionPtr = std::shared_ptr<TransitionHandler>;

// The two kinds that load a target scene in place of the current one.
class SceneChangingTransition : public TransitionHandler {
public:
    using TransitionHandler::TransitionHandler;
    TransitionHandler& AllowSceneActivation(bool allow) override;
    engine::AsyncOperationPtr operation;

protected:
    // The load progress reported for the engine's progress `p` of the target's load.
    virtual float LoadProgress(float p) const = 0;
    // Loads the target (the first scene when the target is unknown or damaged); null when
    // not even the first scene exists (the warning is shown and the screen stays covered).
    Task<engine::AsyncOperationPtr> LoadTarget();
    // Loadables, the target, its activation, then Complete.
    Task<> LoadAndComplete();
};

class TransitionHandlerMain : public SceneChangingTransition {
public:
    TransitionHandlerMain(std::string scene, float duration)
        : SceneChangingTransition(std::move(scene), duration) {}
    std::string ClassName() const override { return "TransitionHandlerMain"; }

protected:
    Task<> Steps() override;
    float LoadProgress(float p) const override;
};

class TransitionViaEmpty : public SceneChangingTransition {
public:
    explicit TransitionViaEmpty(std::string scene) : SceneChangingTransition(std::move(scene), -1) {}
    std::string ClassName() const override { return "TransitionViaEmpty"; }
    std::string current_scene;

protected:
    Task<> Steps() override;
    float LoadProgress(float p) const override;
};

class SimulationTransitionHandler : public TransitionHandler {
public:
    SimulationTransitionHandler(std::function<void()> screen_changed, std::function<void()> show_ads,
                                float duration);
    std::string ClassName() const override { return "SimulationTransitionHandler"; }
    std::function<void()> show_ads;
    std::function<void()> screen_changed;

protected:
    Task<> Steps() override;
};

class SimulationTransitionOffersHandler : public TransitionHandler {
public:
    SimulationTransitionOffersHandler(std::string name, std::function<void()> screen_changed, float duration);
    std::string ClassName() const override { return "SimulationTransitionOffersHandler"; }
    void CompleteOffer(ISceneOffer* sceneOffer) override;
    std::string transition_name;
    std::function<void()> screen_changed;

protected:
    Task<> Steps() override;

private:
    // Shows the offer's scene on top; false when the engine has no such scene.
    Task<bool> ShowOfferScene();
    std::function<void()> offerDone_;  // set while the offer's scene is shown
};

}  // namespace framework
