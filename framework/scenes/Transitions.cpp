#include "framework/scenes/Transitions.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "framework/ads/AdsInterop.h"
#include "framework/core/NextFrameCall.h"
#include "framework/core/Routines.h"
#include "framework/core/Utils.h"
#include "framework/scenes/SceneLoaderBase.h"
#include "framework/services/Analytics.h"
#include "framework/ui/ServiceFade.h"
#include "framework/ui/WarningPanel.h"

namespace framework {

using engine::Routine;
using L = SceneLoaderBase;

TransitionHandler::TransitionHandler(std::string scene, float duration) : target_scene(std::move(scene)) {
    if (duration < 0) duration = L::transition_duration();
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
    fade_in_duration = d < 0 ? L::transition_duration() : d;
    return *this;
}
TransitionHandler& TransitionHandler::FadeOutDuration(float d) {
    fade_out_duration = d < 0 ? L::transition_duration() : d;
    return *this;
}
TransitionHandler& TransitionHandler::AllowScreenObscuredEvent(bool allow) {
    L::LogMessage("Set Wait of allowance to complete transition");
    allow_screen_obscured_event = allow;
    return *this;
}
TransitionHandler& TransitionHandler::AllowSceneActivation(bool allow) {
    L::LogMessage(std::string("Allow scene activation state changed to ") + (allow ? "True" : "False"));
    allow_done_transition = allow;
    return *this;
}

bool TransitionHandler::IsCurrent() const { return !completed_ && L::GetTransitionHandler().get() == this; }

bool TransitionHandler::IsValid() {
    if (target_scene.empty() || target_scene == L::none_scene) {
        L::LogMessage("Switch to Null scene is impossible!", true);
        return false;
    }
    if (loadStarted) {
        L::LogMessage("The current transition is considered completed and cannot be reused.", true);
        return false;
    }
    loadState = loadStateWaitOfPrepare;
    std::weak_ptr<TransitionHandler> weak = shared_from_this();
    NextFrameCall::Add(NextFrameCall::Action([weak] {
        if (auto self = weak.lock()) self->NextFrameInit();
    }));
    return true;
}

void TransitionHandler::NextFrameInit() {
    if (loadState != loadStateWaitOfPrepare) {
        L::LogMessage("The call init the scene transition, was ignored since init already started.");
        return;
    }
    loadState = loadStatePrepare;
    if (!IsCurrent()) return;  // stopped before it began
    PrepareTransition();
}

void TransitionHandler::ScreenObscured() {
    if (allow_screen_obscured_event) L::ScreenObscured();
}

void TransitionHandler::AwaitAdsShown() {
    SubscribeAdsDone();
    // An ad that failed inside its own show already said it is gone; nothing will say so again.
    if (!AdsInterop::isFullscreenAdVisible()) ContinueLoadAfterAdsOfferDone(false);
}

void TransitionHandler::SubscribeAdsDone() {
    if (adsSubscribed_) return;
    adsSubscribed_ = true;
    std::weak_ptr<TransitionHandler> weak = shared_from_this();
    adsHandler_ = SafeEvent<bool>::Handler([weak](bool visible) {
        if (auto self = weak.lock()) self->ContinueLoadAfterAdsOfferDone(visible);
    });
    AdsInterop::OnFullscreenAdVisibilityChanged() += adsHandler_;
}

OfferReply TransitionHandler::CheckAllOffers(const std::string& current_scene) {
    OfferReply reply = L::CheckAllOffers(current_scene, target_scene);
    if (reply == OfferReply::ShowWithAds) AwaitAdsShown();
    else ContinueLoad();
    return reply;
}

void TransitionHandler::ContinueLoadAfterAdsOfferDone(bool adsVisible) {
    if (adsVisible) return;
    AdsInterop::OnFullscreenAdVisibilityChanged() -= adsHandler_;
    adsSubscribed_ = false;
    L::LogMessage("Continue transition after all offers done");
    ContinueLoad();
}

void TransitionHandler::ContinueLoad() {
    if (loadActionSet_) {
        L::LogMessage(
            "The call to continue loading the scene, after processing the Scene Offers, was ignored since the load "
            "already started.");
        return;
    }
    if (completed_) return;
    L::LogMessage("Start coroutine of Load scene resources");
    loadActionSet_ = true;
    loadStarted = true;
    loadAction = CoroutineHandler::Start(LoadAction(), false);
}

void TransitionHandler::Complete() {
    if (completed_) return;
    completed_ = true;
    if (visible_loading_ui) ServiceFade::HideLoadingUI();
    ServiceFade::FadeScreen(0, fade_out_duration, nullptr, fade_color);
    if (L::GetTransitionHandler().get() == this) L::CompleteTransition();
}

void TransitionHandler::Stop() {
    auto h = L::GetTransitionHandler();
    if (!h) return;
    L::LogMessage("Stop transition action");
    CoroutineHandler::Stop(h->loadAction);
    h->fade_out_duration = 0;
    h->Complete();
}

Routine TransitionHandler::Resources(std::shared_ptr<TransitionHandler> self, bool onlyIfWaiting) {
    if (onlyIfWaiting && !L::IsResourcesAreWaiting()) co_return;
    if (onlyIfWaiting && self->visible_loading_ui) ServiceFade::ShowLoadingUI();
    engine::Enumerator r = L::LoadResourcesAction();
    if (r) co_yield engine::YieldInstruction(r);
    else co_yield nullptr;
}

// Starts a single load of the target, falling back to the first scene.
static engine::AsyncOperationPtr LoadTargetOrFirst(TransitionHandler& h, engine::LoadSceneMode mode) {
    L::LogMessage("Load target scene: " + h.target_scene);
    auto op = engine::SceneManager::LoadSceneAsync(h.target_scene, mode);
    if (!op && h.target_scene != L::first_scene()) {
        h.target_scene = L::first_scene();
        op = engine::SceneManager::LoadSceneAsync(h.target_scene, mode);
    }
    if (!op) {
        L::LogMessage("First scene " + h.target_scene + " are not found.", true);
        WarningPanel::ShowNoConnection(true);
    }
    return op;
}

// A scene whose file is damaged builds empty, which would leave the child in front of
// nothing with no way back: the first scene is loaded instead (null when there is no need).
static engine::AsyncOperationPtr ReplaceDamaged(TransitionHandler& h, const engine::AsyncOperationPtr& op) {
    if (!op || op->error.empty() || h.target_scene == L::first_scene()) return nullptr;
    L::LogMessage("Scene " + h.target_scene + " could not be built; loading " + L::first_scene() + " instead", true);
    h.target_scene = L::first_scene();
    return engine::SceneManager::LoadSceneAsync(h.target_scene, engine::LoadSceneMode::Single);
}

// ---- ordinary switch ----------------------------------------------------------------

TransitionHandler& TransitionHandlerMain::AllowSceneActivation(bool allow) {
    TransitionHandler::AllowSceneActivation(allow);
    if (operation) operation->allowSceneActivation = allow;
    return *this;
}

void TransitionHandlerMain::PrepareTransition() {
    L::LogMessage("Prepare default transition");
    auto self = std::static_pointer_cast<TransitionHandlerMain>(shared_from_this());
    ServiceFade::FadeScreen(1, fade_in_duration, [self] { self->ChangeScene(); }, fade_color);
}

void TransitionHandlerMain::ChangeScene() {
    if (!IsCurrent()) return;
    ScreenObscured();
    CheckAllOffers(L::GetCurrentSceneName());
}

engine::Enumerator TransitionHandlerMain::LoadAction() {
    return std::make_shared<Routine>(Load(std::static_pointer_cast<TransitionHandlerMain>(shared_from_this())));
}

Routine TransitionHandlerMain::Load(std::shared_ptr<TransitionHandlerMain> self) {
    if (self->visible_loading_ui) ServiceFade::ShowLoadingUI();
    L::ChangeLoadProgress(0.01f);
    if (self->handle_loadables) co_yield engine::YieldInstruction(std::make_shared<Routine>(Resources(self, false)));
    self->operation = LoadTargetOrFirst(*self, engine::LoadSceneMode::Single);
    if (!self->operation) co_return;  // the screen stays covered with the warning
    self->operation->allowSceneActivation = self->allow_done_transition;
    while (!self->operation->isDone) {
        L::ChangeLoadProgress(std::min(self->operation->progress + 0.05f, 1.0f));
        co_yield nullptr;
    }
    if (auto again = ReplaceDamaged(*self, self->operation)) {
        self->operation = again;
        self->operation->allowSceneActivation = self->allow_done_transition;
        while (!self->operation->isDone) co_yield nullptr;
    }
    L::ChangeLoadProgress(1.0f);
    while (!self->allow_done_transition || !L::IsSceneActive(self->target_scene)) co_yield nullptr;
    self->Complete();
}

// ---- through an empty scene ---------------------------------------------------------

TransitionHandler& TransitionViaEmpty::AllowSceneActivation(bool allow) {
    TransitionHandler::AllowSceneActivation(allow);
    if (operation) operation->allowSceneActivation = allow;
    return *this;
}

void TransitionViaEmpty::PrepareTransition() {
    L::LogMessage("Prepare transition via empty");
    auto self = std::static_pointer_cast<TransitionViaEmpty>(shared_from_this());
    ServiceFade::FadeScreen(1, fade_in_duration, [self] { self->SceneFaded(); }, fade_color);
}

void TransitionViaEmpty::SceneFaded() {
    if (!IsCurrent()) return;
    ScreenObscured();
    if (visible_loading_ui) ServiceFade::ShowLoadingUI();
    L::ChangeLoadProgress(0.01f);
    current_scene = L::GetCurrentSceneName();
    CoroutineHandler::Start(EmptyScene(std::static_pointer_cast<TransitionViaEmpty>(shared_from_this())), false);
}

Routine TransitionViaEmpty::EmptyScene(std::shared_ptr<TransitionViaEmpty> self) {
    L::LogMessage("Load empty scene");
    engine::SceneManager::CreateScene(L::none_scene);
    auto op = engine::SceneManager::UnloadSceneAsync(self->current_scene);
    while (op && !op->isDone) {
        L::ChangeLoadProgress(op->progress * 0.5f);
        co_yield nullptr;
    }
    if (!self->IsCurrent()) co_return;
    if (self->CheckAllOffers(self->current_scene) == OfferReply::ShowWithAds) ServiceFade::SetAlpha(0);
}

engine::Enumerator TransitionViaEmpty::LoadAction() {
    return std::make_shared<Routine>(Load(std::static_pointer_cast<TransitionViaEmpty>(shared_from_this())));
}

Routine TransitionViaEmpty::Load(std::shared_ptr<TransitionViaEmpty> self) {
    ServiceFade::SetAlpha(1);
    if (self->handle_loadables) co_yield engine::YieldInstruction(std::make_shared<Routine>(Resources(self, false)));
    self->operation = LoadTargetOrFirst(*self, engine::LoadSceneMode::Single);
    if (!self->operation) co_return;
    self->operation->allowSceneActivation = self->allow_done_transition;
    while (!self->operation->isDone) {
        L::ChangeLoadProgress(std::min(self->operation->progress * 0.5f + 0.6f, 1.0f));
        co_yield nullptr;
    }
    if (auto again = ReplaceDamaged(*self, self->operation)) {
        self->operation = again;
        self->operation->allowSceneActivation = self->allow_done_transition;
        while (!self->operation->isDone) co_yield nullptr;
    }
    L::ChangeLoadProgress(1.0f);
    while (!self->allow_done_transition || !L::IsSceneActive(self->target_scene)) co_yield nullptr;
    self->Complete();
}

// ---- simulated transition -----------------------------------------------------------

SimulationTransitionHandler::SimulationTransitionHandler(std::function<void()> changed, std::function<void()> ads,
                                                         float duration)
    : TransitionHandler(L::transition_simulation, duration), show_ads(std::move(ads)), screen_changed(std::move(changed)) {
    visible_loading_ui = false;
    handle_loadables = true;
    fade_color = engine::Color(0, 0, 0, 1);
}

void SimulationTransitionHandler::PrepareTransition() {
    L::LogMessage("Prepare simulation transition without change scene");
    auto self = std::static_pointer_cast<SimulationTransitionHandler>(shared_from_this());
    ServiceFade::FadeScreen(1, fade_in_duration, [self] { self->ScreenGotObscured(); }, fade_color);
}

void SimulationTransitionHandler::ScreenGotObscured() {
    if (!IsCurrent()) return;
    ScreenObscured();
    if (!show_ads || AdsInterop::isFullscreenAdVisible()) {
        ContinueLoad();
        return;
    }
    SubscribeAdsDone();
    try {
        show_ads();
    } catch (const std::exception& e) {
        Utils::LogException(e, L::logTag() + "show ads");
    }
}

engine::Enumerator SimulationTransitionHandler::LoadAction() {
    return std::make_shared<Routine>(Load(std::static_pointer_cast<SimulationTransitionHandler>(shared_from_this())));
}

static void RunScreenChanged(const std::function<void()>& f) {
    L::LogMessage("Simulation call Screen Changed event");
    if (!f) return;
    try {
        f();
    } catch (const std::exception& e) {
        Utils::LogException(e, L::logTag() + "On Screen Changed");
    }
}

Routine SimulationTransitionHandler::Load(std::shared_ptr<SimulationTransitionHandler> self) {
    if (self->handle_loadables) co_yield engine::YieldInstruction(std::make_shared<Routine>(Resources(self, true)));
    while (!self->allow_done_transition) co_yield nullptr;
    self->Complete();
    RunScreenChanged(self->screen_changed);
}

// ---- simulated transition with offers -----------------------------------------------

SimulationTransitionOffersHandler::SimulationTransitionOffersHandler(std::string name, std::function<void()> changed,
                                                                     float duration)
    : TransitionHandler(name, duration), transition_name(name), screen_changed(std::move(changed)) {
    visible_loading_ui = false;
    handle_loadables = true;
    fade_color = engine::Color(0, 0, 0, 1);
}

void SimulationTransitionOffersHandler::PrepareTransition() {
    L::LogMessage("Prepare simulation transition without change scene");
    auto self = std::static_pointer_cast<SimulationTransitionOffersHandler>(shared_from_this());
    ServiceFade::FadeScreen(1, fade_in_duration, [self] { self->ScreenGotObscured(); }, fade_color);
}

void SimulationTransitionOffersHandler::ScreenGotObscured() {
    if (!IsCurrent()) return;
    ScreenObscured();
    OfferReply reply = L::CheckAllOffers(transition_name, L::transition_simulation);
    if (reply == OfferReply::ShownNoAds) {
        loadActionSet_ = true;
        loadAction = CoroutineHandler::Start(
            OfferScene(std::static_pointer_cast<SimulationTransitionOffersHandler>(shared_from_this())), false);
    } else if (reply == OfferReply::ShowWithAds) {
        AwaitAdsShown();
    } else {
        ContinueLoad();
    }
}

Routine SimulationTransitionOffersHandler::OfferScene(std::shared_ptr<SimulationTransitionOffersHandler> self) {
    if (self->visible_loading_ui) ServiceFade::ShowLoadingUI();
    L::LogMessage("Load Offer scene: " + self->target_scene);
    auto op = engine::SceneManager::LoadSceneAsync(self->target_scene, engine::LoadSceneMode::Additive);
    if (!op) {
        self->loadActionSet_ = false;
        self->loadStarted = true;
        co_yield engine::YieldInstruction(std::make_shared<Routine>(Load(self)));
        co_return;
    }
    while (!op->isDone) co_yield nullptr;
    engine::Scene offer = engine::SceneManager::GetSceneByName(self->target_scene);
    // The offer scene brings its own listener; the game's stays the one heard.
    bool disabled = false;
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
    self->loadActionSet_ = false;
    self->loadAction = {};
    ServiceFade::FadeScreen(0, self->fade_out_duration, nullptr, self->fade_color);
}

void SimulationTransitionOffersHandler::CompleteOffer(ISceneOffer*) {
    L::LogMessage("Complete offer");
    auto self = std::static_pointer_cast<SimulationTransitionOffersHandler>(shared_from_this());
    ServiceFade::FadeScreen(1, fade_in_duration, [self] { self->ContinueLoad(); }, fade_color);
}

engine::Enumerator SimulationTransitionOffersHandler::LoadAction() {
    return std::make_shared<Routine>(
        Load(std::static_pointer_cast<SimulationTransitionOffersHandler>(shared_from_this())));
}

Routine SimulationTransitionOffersHandler::Load(std::shared_ptr<SimulationTransitionOffersHandler> self) {
    if (self->target_scene != self->transition_name) {
        auto op = engine::SceneManager::UnloadSceneAsync(self->target_scene);
        while (op && !op->isDone) co_yield nullptr;
        self->target_scene = self->transition_name;
    }
    if (self->handle_loadables) co_yield engine::YieldInstruction(std::make_shared<Routine>(Resources(self, true)));
    while (!self->allow_done_transition) co_yield nullptr;
    AnalyticsManager::Log(AnalyticsEvents::LogScreen, self->transition_name);
    self->Complete();
    RunScreenChanged(self->screen_changed);
}

}  // namespace framework
