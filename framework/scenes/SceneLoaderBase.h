/*
 * Static interface over one shared State object, so callers need no loader instance. A switch
 * lives in the stored TransitionPtr, and the handler behind it calls back here as it goes: it
 * raises ScreenObscured, has the offers asked through CheckAllOffers, fetches resources, reports
 * load progress and finishes with CompleteTransition. Offers and loadables are kept in lists of
 * shared pointers and are looked up by dynamic type, so a caller can ask for a base class or
 * interface as well as for a concrete class.
 */
#pragma once
// The one place through which the application changes scenes: at most one transition at a
// time, offers and loadables at each switch, load progress and the screen-covered event.
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Scene.h"
#include "framework/core/EventAccessor.h"
#include "framework/core/SafeEvent.h"
#include "framework/scenes/Loadables.h"
#include "framework/scenes/SceneOffers.h"
#include "framework/scenes/Transitions.h"

namespace framework {

class SceneLoaderBase {
public:
    static constexpr const char* zero_scene = "InitScene";
    // TransitionHandler::IsValid refuses this name as a target, and TransitionViaEmpty gives it to
    // the empty scene it creates.
    static constexpr const char* none_scene = "None";
    static constexpr const char* transition_simulation = "Simulation-Scene";

    static TransitionPtr SwitchToScene(const std::string& target_scene, float fade_duration);
    static TransitionPtr SwitchToScene(const std::string& target_scene, float fade_duration, engine::LoadSceneMode mode);
    static TransitionPtr SwitchToScene(const std::string& target_scene, TransitionMethod transition_type,
                                       float fade_duration, engine::LoadSceneMode mode);
    static TransitionPtr SwitchViaEmpty(const std::string& target_scene);
    static TransitionPtr SimulateTransition(std::function<void()> on_screen_obscured, std::function<void()> show_ads,
                                            float override_duration = -1);
    static TransitionPtr SimulateTransition(const std::string& name, std::function<void()> on_screen_obscured,
                                            float override_duration = -1);
    static TransitionPtr ApplyTransition(TransitionPtr handler);
    static TransitionPtr SwithToFirstScene();
    static void StaticAwake();

    static std::string first_scene();
    // Handlers fall back on this when they are given a negative fade duration; zero is taken as it
    // stands.
    static float transition_duration();
    // True for as long as a handler is stored, so it also covers the fade-in, the offers and any
    // ad, not just the loading itself.
    static bool IsLoadingLevel() { return static_cast<bool>(state().transition_handler); }
    static TransitionPtr GetTransitionHandler() { return state().transition_handler; }
    static std::string GetCurrentSceneName();
    static std::string GetStringCurrentScene() { return GetCurrentSceneName(); }
    static bool IsSceneActive(const std::string& scene_name);
    static std::string GetTargetSceneName();
    static void SetTargetScene(const std::string& scene);
    static std::string GetPreviousSceneName() { return state().previous_scene; }
    static std::string GetSuspendedSceneName() { return state().suspended_scene; }
    static bool TrySetPreviousSceneName(const std::string& scene);

    static EventAccessor<> OnScreenObscured();
    static void ScreenObscured();
    static int AddLoadProgressListener(std::function<void(float)> listener);
    static void RemoveLoadProgressListener(int id);
    // Despite the parameter name, the handlers pass a fraction: 0.01 when loading starts and 1.0
    // once the target has loaded.
    static void ChangeLoadProgress(float percent);
    static void CompleteTransition();

    // Offers.
    static void InitializeSceneOffers();
    static void AddOffer(SceneOfferPtr offer);
    static void RemoveOffer(const ISceneOffer* offer);
    // Walks from the back so that an erase shifts just the entries already visited. With matches
    // at 1 and 2 in a list of three, 2 goes first and index 1 still points at the other match.
    template <class T>
    static void RemoveOffers() {
        auto& l = Offers();
        for (int i = static_cast<int>(l.size()) - 1; i >= 0; --i)
            if (dynamic_cast<T*>(l[static_cast<size_t>(i)].get())) {
                LogOffer(i, "Remove Scene Offer: ");
                l.erase(l.begin() + i);
            }
    }
    // Returns the first match in list order, sharing ownership with the list, or null when no
    // offer has that type.
    template <class T>
    static std::shared_ptr<T> FindOffer() {
        for (auto& o : Offers())
            if (auto t = std::dynamic_pointer_cast<T>(o)) return t;
        return nullptr;
    }
    // By value: offers may redirect the transition (whose target the caller may pass) while they are asked.
    static OfferReply CheckAllOffers(std::string current_scene, std::string target_scene);
    static void LogOffer(int index, const std::string& message);
    static std::vector<SceneOfferPtr>& Offers();

    // Loadables.
    static void AddLoadable(LoadablePtr loadable);
    static void RemoveLoadable(const LoadablePtr& loadable);
    static void RemoveLoadable(const std::string& identifier);
    template <class T>
    static std::shared_ptr<T> FindLoadable() {
        for (auto& l : state().loaddable_list)
            if (auto t = std::dynamic_pointer_cast<T>(l)) return t;
        return nullptr;
    }
    static bool IsResourcesAreWaiting();
    // The result may be null; TransitionHandler::Resources then yields once instead of running it.
    static engine::Enumerator LoadResourcesAction();
    // A reference to the live list, so later additions and removals show through it. Erasing an
    // element invalidates iterators to that element alone.
    static const std::list<LoadablePtr>& Loadables() { return state().loaddable_list; }

    static std::string logTag();
    static void LogMessage(const std::string& msg, bool error = false);

    struct State {
        TransitionPtr transition_handler;
        std::string previous_scene = "None";
        // Where SceneOfferExtension::CompleteOffer continues when an offer finishes and no
        // transition is running.
        std::string suspended_scene;
        bool offersCreated = false;
        std::vector<SceneOfferPtr> offers_list;
        std::list<LoadablePtr> loaddable_list;
        SafeEvent<> screenObscured;
        std::vector<std::pair<int, std::function<void(float)>>> progressListeners;
        int nextListenerId = 1;
    };
    static State& state();
};

}  // namespace framework
