/*
 * Keeps one shared State for the scene system and runs transitions, offers and the resource queue
 * over it. A switch request becomes a handler that ApplyTransition accepts when no other is
 * active, and CompleteTransition frees the slot for the next. CheckAllOffers asks registered
 * offers whether they want to step in before the target scene, while loadables are collected in
 * the queue. Load progress goes out to listeners known by number.
 */
#include "framework/scenes/SceneLoaderBase.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Statics.h"
#include "framework/core/AwakeStatic.h"
#include "framework/core/NextFrameCall.h"
#include "framework/core/Routines.h"
#include "framework/core/Utils.h"
#include "framework/ui/ServiceFade.h"

namespace framework {

namespace {
engine::Static<std::shared_ptr<SceneLoaderBase::State>> g_state;
}

SceneLoaderBase::State& SceneLoaderBase::state() {
    if (!*g_state) *g_state = std::make_shared<State>();
    return **g_state;
}

std::string SceneLoaderBase::logTag() {
    if (engine::Application::isEditor()) return "<color=#00EEED><b>SceneLoader ► </b></color>";
    return "SceneLoader ► ";
}

// Errors are logged whatever the settings say; other messages need scene_loader_debug.
void SceneLoaderBase::LogMessage(const std::string& msg, bool error) {
    if (error) engine::Debug::LogError(logTag() + msg);
    else if (ZunoSettings::settings().scene_loader_debug) engine::Debug::Log(logTag() + msg);
}

std::string SceneLoaderBase::first_scene() { return ZunoSettings::settings().first_scene_name; }
float SceneLoaderBase::transition_duration() { return ZunoSettings::settings().transition_duration; }

// ---- switching ----------------------------------------------------------------------

TransitionPtr SceneLoaderBase::SwitchToScene(const std::string& target, float fade_duration) {
    return ApplyTransition(std::make_shared<TransitionHandlerMain>(target, fade_duration));
}

TransitionPtr SceneLoaderBase::SwitchToScene(const std::string& target, float fade_duration, engine::LoadSceneMode) {
    return SwitchToScene(target, fade_duration);
}

TransitionPtr SceneLoaderBase::SwitchToScene(const std::string& target, TransitionMethod type, float fade_duration,
                                             engine::LoadSceneMode mode) {
    // Default is resolved first, so a configured None also ends in a fade duration of 0.
    if (type == TransitionMethod::Default) type = ZunoSettings::settings().transition_method;
    return SwitchToScene(target, type == TransitionMethod::None ? 0.0f : fade_duration, mode);
}

TransitionPtr SceneLoaderBase::SwitchViaEmpty(const std::string& target) {
    return ApplyTransition(std::make_shared<TransitionViaEmpty>(target));
}

TransitionPtr SceneLoaderBase::SimulateTransition(std::function<void()> on_screen_obscured,
                                                  std::function<void()> show_ads, float override_duration) {
    return ApplyTransition(std::make_shared<SimulationTransitionHandler>(std::move(on_screen_obscured),
                                                                         std::move(show_ads), override_duration));
}

TransitionPtr SceneLoaderBase::SimulateTransition(const std::string& name, std::function<void()> on_screen_obscured,
                                                  float override_duration) {
    return ApplyTransition(
        std::make_shared<SimulationTransitionOffersHandler>(name, std::move(on_screen_obscured), override_duration));
}

// One transition runs at a time. While one is active the new handler is dropped and the active one
// returned, so a non-null result does not prove that the request was taken. With no active
// transition, a null or invalid handler yields null.
TransitionPtr SceneLoaderBase::ApplyTransition(TransitionPtr handler) {
    State& s = state();
    if (s.transition_handler) {
        LogMessage("There is still a transition to the scene, so the next transition is impossible!", true);
        return s.transition_handler;
    }
    if (handler && handler->IsValid()) {
        s.transition_handler = handler;
        LogMessage("Apply " + handler->ClassName() + ": " + handler->target_scene);
    }
    return s.transition_handler;
}

TransitionPtr SceneLoaderBase::SwithToFirstScene() { return SwitchToScene(first_scene(), -1); }

namespace {
// Waits for the end of the first frame, then switches to the first scene.
engine::Routine FirstSceneAtEndOfFrame() {
    co_yield engine::WaitForEndOfFrame();
    SceneLoaderBase::SwithToFirstScene();
}
}  // namespace

// Schedules the first switch when the active scene is the zero scene; begun in another scene, the
// program stays there.
void SceneLoaderBase::StaticAwake() {
    AwakeStatic::Done(typeid(SceneLoaderBase));
    if (engine::SceneManager::GetActiveScene().name() != zero_scene) return;
    // The first frame shows black, not whatever the screen held.
    if (auto* e = engine::Engine::Current()) e->app.clearScreenBlack = true;
    CoroutineHandler::Start(FirstSceneAtEndOfFrame(), false);
}

// ---- queries ------------------------------------------------------------------------

std::string SceneLoaderBase::GetCurrentSceneName() { return engine::SceneManager::GetActiveScene().name(); }

bool SceneLoaderBase::IsSceneActive(const std::string& scene_name) {
    return Utils::EqualsIgnoreCase(GetCurrentSceneName(), scene_name);
}

std::string SceneLoaderBase::GetTargetSceneName() {
    if (auto& h = state().transition_handler) return h->target_scene;
    return GetCurrentSceneName();
}

void SceneLoaderBase::SetTargetScene(const std::string& scene) {
    if (auto& h = state().transition_handler) {
        h->target_scene = scene;
        return;
    }
    LogMessage("You can set the target scene only when switching the scene transition.", true);
}

// An offer's own scene is refused as the previous scene, so the record keeps the scene noted
// before it. Calling this builds the offer list if it does not exist yet.
bool SceneLoaderBase::TrySetPreviousSceneName(const std::string& scene) {
    for (auto& o : Offers()) {
        std::string os = o->OfferScene();
        if (!os.empty() && os == scene) return false;
    }
    state().previous_scene = scene;
    return true;
}

// ---- events -------------------------------------------------------------------------

EventAccessor<> SceneLoaderBase::OnScreenObscured() { return {state().screenObscured, nullptr}; }

void SceneLoaderBase::ScreenObscured() {
    LogMessage("Call Screen Obscured event");
    state().screenObscured.Invoke();
}

// Ids count upwards and are not handed out twice, so a stale id removes nobody else's listener.
int SceneLoaderBase::AddLoadProgressListener(std::function<void(float)> listener) {
    State& s = state();
    int id = s.nextListenerId++;
    s.progressListeners.emplace_back(id, std::move(listener));
    return id;
}

void SceneLoaderBase::RemoveLoadProgressListener(int id) {
    std::erase_if(state().progressListeners, [id](auto& p) { return p.first == id; });
}

void SceneLoaderBase::ChangeLoadProgress(float percent) {
    // Works on a copy, because a listener may add or remove listeners while it runs. One removed
    // during the round can still be called once more, and one that throws is logged without
    // stopping the others.
    auto listeners = state().progressListeners;
    for (auto& [id, l] : listeners) {
        try {
            l(percent);
        } catch (const std::exception& e) {
            Utils::LogException(e, logTag() + "OnLoadProgressChange Error:");
        }
    }
}

// Frees the slot that ApplyTransition checks; until this runs, further switches are refused.
void SceneLoaderBase::CompleteTransition() {
    State& s = state();
    if (s.transition_handler)
        LogMessage("Complete " + s.transition_handler->ClassName() + ": " + s.transition_handler->target_scene);
    s.transition_handler = nullptr;
}

// ---- offers -------------------------------------------------------------------------

std::vector<SceneOfferPtr>& SceneLoaderBase::Offers() {
    State& s = state();
    if (!s.offersCreated) InitializeSceneOffers();
    return s.offers_list;
}

// Lowest priority first, with equal ones in the order they were added. CheckAllOffers walks from
// the back, so for priorities 10, 40, 40 the later 40 is asked first, then the earlier 40, then
// 10.
static void SortOffers(std::vector<SceneOfferPtr>& l) {
    std::stable_sort(l.begin(), l.end(), [](const SceneOfferPtr& a, const SceneOfferPtr& b) {
        return a->priority() < b->priority();
    });
}

void SceneLoaderBase::InitializeSceneOffers() {
    State& s = state();
    // Set before the factories run: an offer whose creation reaches Offers() then gets the list
    // being filled instead of starting this again.
    s.offersCreated = true;
    s.offers_list.clear();
    s.offers_list.reserve(4);
    for (auto& entry : SceneOfferFactories::All()) {
        try {
            SceneOfferPtr offer = entry.create();
            if (!offer) {
                LogMessage("Offer " + entry.className + " are not ISceneOffer", true);
                continue;
            }
            if (!offer->IsEmpty()) s.offers_list.push_back(offer);
        } catch (const std::exception& e) {
            Utils::LogException(e, logTag() + "create offer");
        }
    }
    if (!s.offers_list.empty()) SortOffers(s.offers_list);
    LogMessage("Initialize Scene Offers count: " + std::to_string(s.offers_list.size()));
}

void SceneLoaderBase::AddOffer(SceneOfferPtr offer) {
    if (!offer || offer->IsEmpty()) return;
    auto& l = Offers();
    // The same object registers once; a second call leaves the list as it is.
    if (std::find(l.begin(), l.end(), offer) != l.end()) return;
    l.push_back(offer);
    SortOffers(l);
    LogMessage("Add Scene Offer: " + offer->OfferName() + ":" + offer->OfferScene());
}

// Does not go through Offers(), since an unbuilt list holds nothing to remove and need not be
// built for it. The message is logged before the erase because the list may hold the last owner.
void SceneLoaderBase::RemoveOffer(const ISceneOffer* offer) {
    State& s = state();
    if (!offer || !s.offersCreated) return;
    auto& l = s.offers_list;
    auto it = std::find_if(l.begin(), l.end(), [offer](const SceneOfferPtr& p) { return p.get() == offer; });
    if (it == l.end()) return;
    LogMessage("Remove Scene Offer: " + (*it)->OfferName() + ":" + (*it)->OfferScene());
    l.erase(it);
}

void SceneLoaderBase::LogOffer(int index, const std::string& message) {
    auto& l = state().offers_list;
    // The index may have been taken before the offer was asked, and the list can have shrunk
    // since.
    if (index < 0 || index >= static_cast<int>(l.size())) return;
    auto& o = l[static_cast<size_t>(index)];
    LogMessage(message + o->OfferName() + ":" + o->OfferScene());
}

// Asks offers from the highest priority down until one replies that it is shown. The scene names
// are passed by value, so target_scene keeps the scene first asked for even when an offer
// redirects the transition, and that is what suspended_scene then holds.
OfferReply SceneLoaderBase::CheckAllOffers(std::string current_scene, std::string target_scene) {
    State& s = state();
    auto& l = Offers();
    if (l.empty()) {
        LogMessage("Check Scene Offers skipped, offers not found");
        s.suspended_scene.clear();
        TrySetPreviousSceneName(current_scene);
        LogMessage("All Offers are checked and skipped");
        return OfferReply::Skipped;
    }
    LogMessage("Check Scene Offers found: " + std::to_string(l.size()));
    // A snapshot: offers may register or leave while they are asked.
    auto snapshot = l;
    for (int i = static_cast<int>(snapshot.size()) - 1; i >= 0; --i) {
        SceneOfferPtr offer = snapshot[static_cast<size_t>(i)];
        // Looked up in the live list again: an offer removed by an earlier one is not asked, and
        // erasing invalid ones shifts the positions.
        auto pos = std::find(l.begin(), l.end(), offer);
        if (pos == l.end()) continue;
        int index = static_cast<int>(pos - l.begin());
        if (!offer->IsValid()) {
            LogOffer(index, "Check Scene Offers removed invalid: ");
            // Invalid offers leave the list here, such as a LoadableObject that has finished
            // loading.
            l.erase(l.begin() + index);
            continue;
        }
        OfferReply reply = OfferReply::Skipped;
        try {
            reply = offer->TryShow(current_scene, target_scene);
        } catch (const std::exception& e) {
            Utils::LogException(e, logTag() + "offer");
            // An offer that fails counts as skipped, so the next one is still asked.
            reply = OfferReply::Skipped;
        }
        if (reply == OfferReply::ShownNoAds) {
            LogOffer(index, "Scene Offer redirect to " + GetTargetSceneName() + ": ");
            // This outcome alone remembers the postponed target; the others clear it.
            s.suspended_scene = target_scene;
            TrySetPreviousSceneName(current_scene);
            return reply;
        }
        if (reply == OfferReply::ShowWithAds) {
            s.suspended_scene.clear();
            LogOffer(index, "Scene Offer Shown with Ads: ");
            TrySetPreviousSceneName(current_scene);
            return reply;
        }
    }
    s.suspended_scene.clear();
    TrySetPreviousSceneName(current_scene);
    LogMessage("All Offers are checked and skipped");
    return OfferReply::Skipped;
}

// ---- loadables ----------------------------------------------------------------------

void SceneLoaderBase::AddLoadable(LoadablePtr loadable) {
    // Finished loadables are not queued. The same object may be queued twice; once loaded, its
    // second entry is done as well and LoadResources passes over it.
    if (!loadable || loadable->isDone()) return;
    state().loaddable_list.push_back(std::move(loadable));
}

// Goes by identifier, so queued loadables that share it are removed too.
void SceneLoaderBase::RemoveLoadable(const LoadablePtr& loadable) {
    if (!loadable || loadable->isDone()) return;
    RemoveLoadable(loadable->identifier());
}

void SceneLoaderBase::RemoveLoadable(const std::string& identifier) {
    if (identifier.empty()) return;
    auto& l = state().loaddable_list;
    for (auto it = l.begin(); it != l.end();) {
        if ((*it)->identifier() != identifier) {
            ++it;
            continue;
        }
        // Disposing a LoadableObject marks it done, which ends a WaitUntilDone on it; the entry is
        // erased even if Dispose throws.
        try {
            (*it)->Dispose();
        } catch (const std::exception& e) {
            Utils::LogException(e, logTag() + "Loadable");
        }
        it = l.erase(it);
    }
}

// Answering false also empties the queue, as it then holds nothing but finished loadables.
bool SceneLoaderBase::IsResourcesAreWaiting() {
    auto& l = state().loaddable_list;
    for (auto& x : l)
        if (!x->isDone()) return true;
    l.clear();
    return false;
}

}  // namespace framework
