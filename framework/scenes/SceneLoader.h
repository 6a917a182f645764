#pragma once
// The game-facing facade: scenes by identifier rather than by string. The identifiers are the
// game's: an enumeration whose value names are exactly the scene names of its build, named in
// engine::EnumNames, with a value `None` that a name of no listed scene reads as. The game
// gives its list to the facade as SceneLoaderOf<its list> (and to the scene components that name a scene).
#include <concepts>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>

#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "framework/core/SafeEvent.h"
#include "framework/scenes/SceneLoaderBase.h"

namespace framework {

template <class S>
concept SceneList = std::is_enum_v<S> && requires {
    S::None;
    engine::EnumNames<S>::values;
};

// A value's name; a value with no name as its number.
template <SceneList S>
std::string SceneName(S s) {
    for (auto& [v, n] : engine::EnumNames<S>::values)
        if (v == s) return std::string(n);
    return std::to_string(static_cast<long long>(s));
}

bool SceneNameEquals(std::string_view a, std::string_view b);  // ignoring case

// The value named `name` ignoring case; None for a name that is no value.
template <SceneList S>
S ParseScene(const std::string& name) {
    for (auto& [v, n] : engine::EnumNames<S>::values)
        if (SceneNameEquals(name, n)) return v;
    return S::None;
}

// What does not depend on the list: simulated transitions and the ads layer's hooks.
class SceneLoader {
public:
    static TransitionPtr SimulateTransition(std::function<void()> on_screen_obscured, bool show_ads,
                                            float override_duration = -1);
    static void OverrideBannerSettings(std::optional<bool> visible, std::optional<int> pos);
    // Set by the ads layer when it exists: shows an interstitial / adjusts the banner.
    static inline engine::Static<std::function<void()>> interstitialShow;
    static inline engine::Static<std::function<void(std::optional<bool>, std::optional<int>)>> bannerOverride;
};

template <SceneList S>
class SceneLoaderOf : public SceneLoader {
public:
    using OnSceneLoadedDelegate = engine::Delegate<void(S from, S to)>;

    static TransitionPtr SwitchToScene(S target_scene, float fade_duration) {
        return SceneLoaderBase::SwitchToScene(SceneName(target_scene), fade_duration);
    }
    static TransitionPtr SwitchToScene(S target_scene, float fade_duration, engine::LoadSceneMode mode) {
        return SceneLoaderBase::SwitchToScene(SceneName(target_scene), fade_duration, mode);
    }
    static TransitionPtr SwitchToScene(S target_scene, TransitionMethod type, float fade_duration,
                                       engine::LoadSceneMode mode) {
        return SceneLoaderBase::SwitchToScene(SceneName(target_scene), type, fade_duration, mode);
    }
    static S GetCurrentScene() { return ParseScene<S>(SceneLoaderBase::GetCurrentSceneName()); }

    static void AddOnSceneLoaded(OnSceneLoadedDelegate d) {
        if (!*listening_) {
            *listening_ = true;
            engine::SceneManager::activeSceneChanged() += ActiveSceneChanged();
        }
        *onSceneLoaded_ += std::move(d);
    }
    static void RemoveOnSceneLoaded(const OnSceneLoadedDelegate& d) {
        *onSceneLoaded_ -= d;
        if (*listening_ && !*onSceneLoaded_) {
            *listening_ = false;
            engine::SceneManager::activeSceneChanged() -= ActiveSceneChanged();
        }
    }
    static void SceneLoadedReady(engine::Scene last, engine::Scene next) {
        if (!*onSceneLoaded_) return;
        onSceneLoaded_->Invoke(ParseScene<S>(last.name()), ParseScene<S>(next.name()));
    }

private:
    static engine::Delegate<void(engine::Scene, engine::Scene)> ActiveSceneChanged() {
        return engine::Delegate<void(engine::Scene, engine::Scene)>(&SceneLoaderOf::SceneLoadedReady);
    }
    static inline engine::Static<SafeEvent<S, S>> onSceneLoaded_;
    static inline engine::Static<bool> listening_{false};
};

}  // namespace framework
