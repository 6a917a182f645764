/*
 * Runs each kind of scene switch as a coroutine: cover the screen, announce it, ask the offers,
 * load what is needed and reveal the result. A handler is set up through chained setters, armed by
 * IsValid and started by NextFrameInit if it is still the loader's current one; the subclass's
 * Steps then fixes the order of work, and Complete lifts the cover and releases the loader.
 * Scene-changing handlers share LoadTarget and LoadAndComplete, while the simulated ones end in a
 * callback. Offers may rewrite target_scene while they are asked, so later steps read the member
 * again.
 */
#include "framework/scenes/Transitions.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "framework/ads/AdsInterop.h"
#include "framework/core/NextFrameCall.h"
#include "framework/core/Routines.h"
#include "framework/core/Utils.h"
#include "framework/core/Waits.h"
#include "framework/scenes/SceneLoaderBase.h"
#include "framework/services/Analytics.h"
#include "framework/ui/ServiceFade.h"
#include "framework/ui/WarningPanel.h"

namespace framework {

using engine::Routine;
using Loader = SceneLoaderBase;

TransitionHandler::TransitionHandler(std::string scene, float duration) : target_scene(std::move(scene)) {
    if (duration < 0) duration = Loader::transition_duration();
    fade_in_duration = fade_out_duration = duration;
}

TransitionHandler& TransitionHandler::VisibleLoading(bool v) {
    visible_loading_ui = v;
    return *this;
}
TransitionHandler& TransitionHandler::FadeColor(engine::Color c) {
    fade_color = c;
    return *this;
}
TransitionHandler& TransitionHandler::HandleILoadable(bool v) {
    handle_loadables = v;
    return *this;
}
TransitionHandler& TransitionHandler::FadeInDuration(float d) {
    fade_in_duration = d < 0 ? Loader::transition_duration() : d;
    return *this;
}
TransitionHandler& TransitionHandler::FadeOutDuration(float d) {
    fade_out_duration = d < 0 ? Loader::transition_duration() : d;
    return *this;
}
TransitionHandler& TransitionHandler::AllowScreenObscuredEvent(bool allow) {
    Loader::LogMessage("Set Wait of allowance to complete transition");
    allow_screen_obscured_event = allow;
    return *this;
}
// While this is false, Steps waits in its final loop with the screen covered; setting it to true
// lets the transition complete.
TransitionHandler& TransitionHandler::AllowSceneActivation(bool allow) {
    Loader::LogMessage(std::string("Allow scene activation state changed to ") + (allow ? "True" : "False"));
    allow_done_transition = allow;
    return *this;
}

bool TransitionHandler::IsCurrent() const {
    return Loader::GetTransitionHandler().get() == this;
}

// More than a check: success also queues the start for the next frame, so setters chained on
// afterwards still take effect. The handler must already be owned by a shared_ptr for
// shared_from_this to work. Each handler runs once, and a started one is refused.
bool TransitionHandler::IsValid() {
    if (target_scene.empty() || target_scene == Loader::none_scene) {
        Loader::LogMessage("Switch to Null scene is impossible!", true);
        return false;
    }
    if (loadState == loadStatePrepare) {
        Loader::LogMessage("The current transition is considered completed and cannot be reused.", true);
        return false;
    }
    loadState = loadStateWaitOfPrepare;
    // The queued call holds a weak pointer, so a handler dropped before the next frame is not kept
    // alive for it.
    std::weak_ptr<TransitionHandler> weak = shared_from_this();
    NextFrameCall::Add(NextFrameCall::Action([weak] {
        if (auto self = weak.lock()) self->NextFrameInit();
    }));
    return true;
}

void TransitionHandler::NextFrameInit() {
    // IsValid may have queued this more than once; the first call moves the state on and the rest
    // end here.
    if (loadState != loadStateWaitOfPrepare) {
        Loader::LogMessage("The call init the scene transition, was ignored since init already started.");
        return;
    }
    loadState = loadStatePrepare;
    if (!IsCurrent()) return;  // stopped before it began
    PrepareTransition();
}

void TransitionHandler::PrepareTransition() {
    steps_ = CoroutineHandler::StartTask(Steps());
}

void TransitionHandler::ScreenObscured() {
    // The flag is read once, right after the fade-in, so changing it later has no effect on this
    // transition.
    if (allow_screen_obscured_event) Loader::ScreenObscured();
}

OfferReply TransitionHandler::CheckAllOffers(const std::string& current_scene) {
    return Loader::CheckAllOffers(current_scene, target_scene);
}

Task<> TransitionHandler::UntilAdsDone() {
    co_await NoFullscreenAd();
    Loader::LogMessage("Continue transition after all offers done");
}

void TransitionHandler::Complete() {
    // A handler that was stopped or replaced must not lift the cover belonging to another one.
    if (!IsCurrent()) return;
    if (visible_loading_ui) ServiceFade::HideLoadingUI();
    // The fade is started but not awaited, so CompleteTransition runs while the screen is still
    // clearing.
    ServiceFade::FadeScreen(0, fade_out_duration, nullptr, fade_color);
    Loader::CompleteTransition();
}

// Acts on the loader's current handler, whichever object it is called on. The local shared pointer
// keeps that handler alive while its coroutine is cancelled and the loader is told of the end.
// Cancelling comes first so that no later step runs, which also means a simulated transition's
// callback is not called. The zero fade reveals the screen without delay.
void TransitionHandler::Stop() {
    auto h = Loader::GetTransitionHandler();
    if (!h) return;
    Loader::LogMessage("Stop transition action");
    h->steps_.Cancel();
    h->fade_out_duration = 0;
    h->Complete();
}

// Scene switches pass false and run the loadables regardless, having dealt with the loading UI
// themselves. Simulated transitions pass true, so with nothing waiting they skip both the work and
// the UI.
Task<> TransitionHandler::Resources(bool onlyIfWaiting) {
    if (onlyIfWaiting && !Loader::IsResourcesAreWaiting()) co_return;
    if (onlyIfWaiting && visible_loading_ui) ServiceFade::ShowLoadingUI();
    engine::Enumerator r = Loader::LoadResourcesAction();
    if (r)
        co_yield engine::YieldInstruction(r);
    else
        co_yield nullptr;
}

static void LogLoadStart() {
    Loader::LogMessage("Start coroutine of Load scene resources");
}

// ---- switches that change the scene -------------------------------------------------

TransitionHandler& SceneChangingTransition::AllowSceneActivation(bool allow) {
    TransitionHandler::AllowSceneActivation(allow);
    // The base call stores the flag for a load that has not begun, which LoadTarget copies; a load
    // already under way has to be told directly.
    if (operation) operation->allowSceneActivation = allow;
    return *this;
}

Task<engine::AsyncOperationPtr> SceneChangingTransition::LoadTarget() {
    Loader::LogMessage("Load target scene: " + target_scene);
    operation = engine::SceneManager::LoadSceneAsync(target_scene, engine::LoadSceneMode::Single);
    // A null operation means the load could not start. The first scene is tried next, unless it
    // was the one that just failed.
    if (!operation && target_scene != Loader::first_scene()) {
        target_scene = Loader::first_scene();
        operation = engine::SceneManager::LoadSceneAsync(target_scene, engine::LoadSceneMode::Single);
    }
    if (!operation) {
        Loader::LogMessage("First scene " + target_scene + " are not found.", true);
        WarningPanel::ShowNoConnection(true);
        co_return nullptr;
    }
    operation->allowSceneActivation = allow_done_transition;
    while (!operation->isDone) {
        Loader::ChangeLoadProgress(LoadProgress(operation->progress));
        co_yield nullptr;
    }
    // A scene whose file is damaged builds empty, which would leave the child in front of
    // nothing with no way back: the first scene is loaded instead.
    if (!operation->error.empty() && target_scene != Loader::first_scene()) {
        Loader::LogMessage(
            "Scene " + target_scene + " could not be built; loading " + Loader::first_scene() + " instead",
            true);
        // LoadAndComplete waits for target_scene to become active, so the name must follow the
        // scene really being loaded.
        target_scene = Loader::first_scene();
        if (auto again = engine::SceneManager::LoadSceneAsync(target_scene, engine::LoadSceneMode::Single)) {
            // Storing the new operation lets AllowSceneActivation reach this second load too.
            operation = again;
            operation->allowSceneActivation = allow_done_transition;
            co_await operation;
        }
    }
    co_return operation;
}

Task<> SceneChangingTransition::LoadAndComplete() {
    if (handle_loadables) co_await Resources(false);
    engine::AsyncOperationPtr loaded = co_await LoadTarget();
    if (!loaded) co_return;  // the screen stays covered with the warning
    Loader::ChangeLoadProgress(1.0f);
    // Both conditions are checked again on each pass, so permission may arrive before or after the
    // scene becomes active.
    while (!allow_done_transition || !Loader::IsSceneActive(target_scene))
        co_yield nullptr;
    Complete();
}

// ---- ordinary switch ----------------------------------------------------------------

float TransitionHandlerMain::LoadProgress(float p) const {
    // Runs slightly ahead of the engine: 0.5 is shown as 0.55, and anything from 0.95 up as 1.
    return std::min(p + 0.05f, 1.0f);
}

Task<> TransitionHandlerMain::Steps() {
    // The coroutine uses this object throughout, so it holds its own reference in case the loader
    // lets go of the handler first, as can happen inside Complete.
    auto keep = shared_from_this();
    Loader::LogMessage("Prepare default transition");
    co_await FadeScreenTo(1, fade_in_duration, fade_color);
    ScreenObscured();
    // An offer that replied ShownNoAds has changed target_scene, so its scene is loaded below like
    // an ordinary target and this transition completes. The offer's OnComplete later moves on to
    // the suspended scene.
    if (CheckAllOffers(Loader::GetCurrentSceneName()) == OfferReply::ShowWithAds) co_await UntilAdsDone();
    LogLoadStart();
    if (visible_loading_ui) ServiceFade::ShowLoadingUI();
    Loader::ChangeLoadProgress(0.01f);
    co_await LoadAndComplete();
}

// ---- through an empty scene ---------------------------------------------------------

float TransitionViaEmpty::LoadProgress(float p) const {
    // Takes over where the unload, reported as 0 to 0.5, leaves off: 0 gives 0.6, 0.5 gives 0.85,
    // and 0.8 or more gives 1.
    return std::min(p * 0.5f + 0.6f, 1.0f);
}

Task<> TransitionViaEmpty::Steps() {
    auto keep = shared_from_this();
    Loader::LogMessage("Prepare transition via empty");
    co_await FadeScreenTo(1, fade_in_duration, fade_color);
    ScreenObscured();
    if (visible_loading_ui) ServiceFade::ShowLoadingUI();
    Loader::ChangeLoadProgress(0.01f);
    // Read before the empty scene exists and the old one is unloaded, because the offers asked
    // further down need the name of the scene being left.
    current_scene = Loader::GetCurrentSceneName();
    Loader::LogMessage("Load empty scene");
    // Created before the unload so that a scene remains loaded once the old one is gone.
    engine::SceneManager::CreateScene(Loader::none_scene);
    auto unload = engine::SceneManager::UnloadSceneAsync(current_scene);
    while (unload && !unload->isDone) {
        Loader::ChangeLoadProgress(unload->progress * 0.5f);
        co_yield nullptr;
    }
    if (CheckAllOffers(current_scene) == OfferReply::ShowWithAds) {
        ServiceFade::SetAlpha(0);  // the ad is seen over the empty scene
        co_await UntilAdsDone();
    }
    LogLoadStart();
    // Covers the screen again after an ad; without one the cover was still in place and this
    // changes nothing.
    ServiceFade::SetAlpha(1);
    co_await LoadAndComplete();
}

// ---- simulated transition -----------------------------------------------------------

SimulationTransitionHandler::SimulationTransitionHandler(std::function<void()> changed,
                                                         std::function<void()> ads, float duration)
    : TransitionHandler(Loader::transition_simulation, duration),
      show_ads(std::move(ads)),
      screen_changed(std::move(changed)) {
    visible_loading_ui = false;
    handle_loadables = true;
    fade_color = engine::Color(0, 0, 0, 1);
}

// A std::exception from the callback is logged and goes no further, while other thrown types pass
// through. The empty check matters because calling an empty std::function throws.
static void RunScreenChanged(const std::function<void()>& f) {
    Loader::LogMessage("Simulation call Screen Changed event");
    if (!f) return;
    try {
        f();
    } catch (const std::exception& e) {
        Utils::LogException(e, Loader::logTag() + "On Screen Changed");
    }
}

Task<> SimulationTransitionHandler::Steps() {
    auto keep = shared_from_this();
    Loader::LogMessage("Prepare simulation transition without change scene");
    co_await FadeScreenTo(1, fade_in_duration, fade_color);
    ScreenObscured();
    // When a full-screen ad is already up, show_ads is not called and the transition does not wait
    // for that ad.
    if (show_ads && !AdsInterop::isFullscreenAdVisible()) {
        co_await FullscreenAdClosedAfter([show = show_ads] {
            try {
                show();
            } catch (const std::exception& e) {
                Utils::LogException(e, Loader::logTag() + "show ads");
            }
        });
        Loader::LogMessage("Continue transition after all offers done");
    }
    LogLoadStart();
    if (handle_loadables) co_await Resources(true);
    while (!allow_done_transition)
        co_yield nullptr;
    // Complete goes first, so the loader has been told of the end before the callback runs, and
    // the callback may itself ask for another switch.
    Complete();
    RunScreenChanged(screen_changed);
}

// ---- simulated transition with offers -----------------------------------------------

SimulationTransitionOffersHandler::SimulationTransitionOffersHandler(std::string name,
                                                                     std::function<void()> changed,
                                                                     float duration)
    : TransitionHandler(name, duration), transition_name(name), screen_changed(std::move(changed)) {
    visible_loading_ui = false;
    handle_loadables = true;
    fade_color = engine::Color(0, 0, 0, 1);
}

Task<> SimulationTransitionOffersHandler::Steps() {
    auto keep = shared_from_this();
    Loader::LogMessage("Prepare simulation transition without change scene");
    co_await FadeScreenTo(1, fade_in_duration, fade_color);
    ScreenObscured();
    // No real scene change takes place, so the transition's name stands as the current scene. An
    // offer built on SceneOfferBase therefore has to list that name in its SceneSet to appear
    // here.
    OfferReply reply = Loader::CheckAllOffers(transition_name, Loader::transition_simulation);
    if (reply == OfferReply::ShownNoAds) {
        bool shown = co_await ShowOfferScene();
        if (shown) {
            // The transition stays active while the offer's scene is shown.
            co_await WhenCalled([this](std::function<void()> done) { offerDone_ = std::move(done); });
            co_await FadeScreenTo(1, fade_in_duration, fade_color);
            LogLoadStart();
        }
    } else {
        if (reply == OfferReply::ShowWithAds) co_await UntilAdsDone();
        LogLoadStart();
    }
    // The two names start out equal, so a difference means an offer redirected the transition. Its
    // scene is unloaded and the name restored before the normal ending; a null unload operation
    // simply skips the wait.
    if (target_scene != transition_name) {
        auto unload = engine::SceneManager::UnloadSceneAsync(target_scene);
        while (unload && !unload->isDone)
            co_yield nullptr;
        target_scene = transition_name;
    }
    if (handle_loadables) co_await Resources(true);
    while (!allow_done_transition)
        co_yield nullptr;
    AnalyticsManager::Log(AnalyticsEvents::LogScreen, transition_name);
    Complete();
    RunScreenChanged(screen_changed);
}

// Returns false when the load cannot start, and Steps then goes on as if nothing had been shown.
// The scene is loaded additively, leaving the game's scene in place beneath it.
Task<bool> SimulationTransitionOffersHandler::ShowOfferScene() {
    if (visible_loading_ui) ServiceFade::ShowLoadingUI();
    Loader::LogMessage("Load Offer scene: " + target_scene);
    auto op = engine::SceneManager::LoadSceneAsync(target_scene, engine::LoadSceneMode::Additive);
    if (!op) co_return false;
    co_await op;
    engine::Scene offer = engine::SceneManager::GetSceneByName(target_scene);
    // The offer scene brings its own listener; the game's stays the one heard.
    bool disabled = false;
    // Looks at components on the root objects themselves, not on their children, and stops after
    // the first listener found.
    for (engine::GameObject* root : offer.GetRootGameObjects()) {
        for (auto& c : root->components())
            if (c->TypeName() == "AudioListener") {
                c->SetEnabled(false);
                disabled = true;
                break;
            }
        if (disabled) break;
    }
    engine::SceneManager::SetActiveScene(offer);
    ServiceFade::HideLoadingUI();
    ServiceFade::FadeScreen(0, fade_out_duration, nullptr, fade_color);
    co_return true;
}

void SimulationTransitionOffersHandler::CompleteOffer(ISceneOffer*) {
    Loader::LogMessage("Complete offer");
    // Emptying offerDone_ before the call makes a repeated completion do nothing. Calling done
    // resumes Steps, which covers the screen again and unloads the offer's scene.
    if (auto done = std::exchange(offerDone_, nullptr)) done();
}

}  // namespace framework
