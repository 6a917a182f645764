/*
 * Forwards facade calls to SceneLoaderBase and to hooks that the ads layer may install, and
 * registers the loader's StaticAwake to run after a scene load.
 */
#include "framework/scenes/SceneLoader.h"

#include "engine/core/Engine.h"
#include "framework/core/Utils.h"

namespace framework {

bool SceneNameEquals(std::string_view a, std::string_view b) {
    return Utils::EqualsIgnoreCase(std::string(a), std::string(b));
}

TransitionPtr SceneLoader::SimulateTransition(std::function<void()> on_screen_obscured, bool show_ads,
                                              float override_duration) {
    // Stays empty when ads are not wanted or no hook is set; the transition itself is requested
    // all the same.
    std::function<void()> ads;
    if (show_ads && *interstitialShow) ads = *interstitialShow;
    return SceneLoaderBase::SimulateTransition(std::move(on_screen_obscured), ads, override_duration);
}

void SceneLoader::OverrideBannerSettings(std::optional<bool> visible, std::optional<int> pos) {
    if (*bannerOverride) (*bannerOverride)(visible, pos);
}

void RegisterSceneLoader() {
    engine::RegisterEntryPoint(
        engine::EntryPhase::AfterSceneLoad, "SceneLoaderBase.StaticAwake",
        [] { SceneLoaderBase::StaticAwake(); }, 10);
}

}  // namespace framework
