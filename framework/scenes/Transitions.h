#pragma once
// A scene switch in progress: covers the screen with the service fade, asks the offers,
// loads waiting resources and the target scene while reporting progress, waits for the new
// scene, and uncovers the screen.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "framework/core/SafeEvent.h"
#include "framework/core/Settings.h"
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
    engine::RoutineHandle loadAction;
    bool loadStarted = false;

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
    OfferReply CheckAllOffers(const std::string& current_scene);
    void ContinueLoadAfterAdsOfferDone(bool adsVisible);
    void ContinueLoad();
    virtual void PrepareTransition() = 0;
    virtual void CompleteOffer(ISceneOffer* sceneOffer) {}
    virtual engine::Enumerator LoadAction() = 0;
    virtual void Complete();
    static void Stop();

protected:
    // Whether the loader still holds this transition and it has not completed: a stopped
    // transition does nothing more.
    bool IsCurrent() const;
    void SubscribeAdsDone();
    // After an offer answered ShowWithAds: wait for the ad to go, unless it is gone already.
    void AwaitAdsShown();
    // The waiting loadables; with onlyIfWaiting nothing (not even a frame) when none wait.
    static engine::Routine Resources(std::shared_ptr<TransitionHandler> self, bool onlyIfWaiting);
    bool adsSubscribed_ = false;
    bool completed_ = false;
    bool loadActionSet_ = false;
    SafeEvent<bool>::Handler adsHandler_;
};
using TransitionPtr = std::shared_ptr<TransitionHandler>;

class TransitionHandlerMain : public TransitionHandler {
public:
    TransitionHandlerMain(std::string scene, float duration) : TransitionHandler(std::move(scene), duration) {}
    std::string ClassName() const override { return "TransitionHandlerMain"; }
    TransitionHandler& AllowSceneActivation(bool allow) override;
    void PrepareTransition() override;
    engine::Enumerator LoadAction() override;
    engine::AsyncOperationPtr operation;

private:
    void ChangeScene();
    static engine::Routine Load(std::shared_ptr<TransitionHandlerMain> self);
};

class TransitionViaEmpty : public TransitionHandler {
public:
    explicit TransitionViaEmpty(std::string scene) : TransitionHandler(std::move(scene), -1) {}
    std::string ClassName() const override { return "TransitionViaEmpty"; }
    TransitionHandler& AllowSceneActivation(bool allow) override;
    void PrepareTransition() override;
    engine::Enumerator LoadAction() override;
    std::string current_scene;
    engine::AsyncOperationPtr operation;

private:
    void SceneFaded();
    static engine::Routine EmptyScene(std::shared_ptr<TransitionViaEmpty> self);
    static engine::Routine Load(std::shared_ptr<TransitionViaEmpty> self);
};

class SimulationTransitionHandler : public TransitionHandler {
public:
    SimulationTransitionHandler(std::function<void()> screen_changed, std::function<void()> show_ads, float duration);
    std::string ClassName() const override { return "SimulationTransitionHandler"; }
    void PrepareTransition() override;
    engine::Enumerator LoadAction() override;
    std::function<void()> show_ads;
    std::function<void()> screen_changed;

private:
    void ScreenGotObscured();
    static engine::Routine Load(std::shared_ptr<SimulationTransitionHandler> self);
};

class SimulationTransitionOffersHandler : public TransitionHandler {
public:
    SimulationTransitionOffersHandler(std::string name, std::function<void()> screen_changed, float duration);
    std::string ClassName() const override { return "SimulationTransitionOffersHandler"; }
    void PrepareTransition() override;
    void CompleteOffer(ISceneOffer* sceneOffer) override;
    engine::Enumerator LoadAction() override;
    std::string transition_name;
    std::function<void()> screen_changed;

private:
    void ScreenGotObscured();
    static engine::Routine OfferScene(std::shared_ptr<SimulationTransitionOffersHandler> self);
    static engine::Routine Load(std::shared_ptr<SimulationTransitionOffersHandler> self);
};

}  // namespace framework
