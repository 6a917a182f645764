#pragma once
// The game-facing facade: scenes by identifier rather than by string.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "framework/core/SafeEvent.h"
#include "framework/scenes/SceneLoaderBase.h"

namespace framework {

// Scene identifiers; the value names are exactly the scene names of the build.
enum class Scenes {
    InitScene = 0,
    Zuno_Splash = 1,
    Push = 2,
    MainMenu = 3,
    Sample = 4,
    Map = 5,
    Scene1 = 6, Scene2, Scene3, Scene4, Scene5, Scene6, Scene7, Scene8,
    Scene9, Scene10, Scene11, Scene12, Scene13, Scene14, Scene15, Scene16,
    RateMeScene = 22,
    None = 24,
    HomeADSBox = 25,
};
std::string SceneName(Scenes s);
// The value named `name` ignoring case; None for a name that is no value.
Scenes ParseScene(const std::string& name);

class SceneLoader {
public:
    using OnSceneLoadedDelegate = engine::Delegate<void(Scenes from, Scenes to)>;
    static TransitionPtr SwitchToScene(Scenes target_scene, float fade_duration);
    static TransitionPtr SwitchToScene(Scenes target_scene, float fade_duration, engine::LoadSceneMode mode);
    static TransitionPtr SwitchToScene(Scenes target_scene, TransitionMethod type, float fade_duration,
                                       engine::LoadSceneMode mode);
    static Scenes GetCurrentScene();
    static TransitionPtr SimulateTransition(std::function<void()> on_screen_obscured, bool show_ads,
                                            float override_duration = -1);
    static void OverrideBannerSettings(std::optional<bool> visible, std::optional<int> pos);
    static void AddOnSceneLoaded(OnSceneLoadedDelegate d);
    static void RemoveOnSceneLoaded(const OnSceneLoadedDelegate& d);
    static void SceneLoadedReady(engine::Scene last, engine::Scene next);
    // Set by the ads layer when it exists: shows an interstitial / adjusts the banner.
    static inline engine::Static<std::function<void()>> interstitialShow;
    static inline engine::Static<std::function<void(std::optional<bool>, std::optional<int>)>> bannerOverride;

private:
    static inline engine::Static<SafeEvent<Scenes, Scenes>> onSceneLoaded_;
    static inline engine::Static<bool> listening_{false};
};

}  // namespace framework

// Scene identifiers by name in scene files.
namespace engine {
template <>
struct EnumNames<framework::Scenes> {
    static constexpr std::array<std::pair<framework::Scenes, std::string_view>, 25> values{{
        {framework::Scenes::InitScene, "InitScene"}, {framework::Scenes::Zuno_Splash, "Zuno_Splash"},
        {framework::Scenes::Push, "Push"},           {framework::Scenes::MainMenu, "MainMenu"},
        {framework::Scenes::Sample, "Sample"},       {framework::Scenes::Map, "Map"},
        {framework::Scenes::Scene1, "Scene1"},       {framework::Scenes::Scene2, "Scene2"},
        {framework::Scenes::Scene3, "Scene3"},       {framework::Scenes::Scene4, "Scene4"},
        {framework::Scenes::Scene5, "Scene5"},       {framework::Scenes::Scene6, "Scene6"},
        {framework::Scenes::Scene7, "Scene7"},       {framework::Scenes::Scene8, "Scene8"},
        {framework::Scenes::Scene9, "Scene9"},       {framework::Scenes::Scene10, "Scene10"},
        {framework::Scenes::Scene11, "Scene11"},     {framework::Scenes::Scene12, "Scene12"},
        {framework::Scenes::Scene13, "Scene13"},     {framework::Scenes::Scene14, "Scene14"},
        {framework::Scenes::Scene15, "Scene15"},     {framework::Scenes::Scene16, "Scene16"},
        {framework::Scenes::RateMeScene, "RateMeScene"}, {framework::Scenes::None, "None"},
        {framework::Scenes::HomeADSBox, "HomeADSBox"},
    }};
};
}  // namespace engine
