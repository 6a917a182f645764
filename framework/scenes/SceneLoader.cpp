#include "framework/scenes/SceneLoader.h"

#include "engine/core/Engine.h"
#include "framework/core/Utils.h"

namespace framework {

namespace {
const std::pair<Scenes, const char*> kSceneNames[] = {
    {Scenes::InitScene, "InitScene"},   {Scenes::Zuno_Splash, "Zuno_Splash"}, {Scenes::Push, "Push"},
    {Scenes::MainMenu, "MainMenu"},     {Scenes::Sample, "Sample"},           {Scenes::Map, "Map"},
    {Scenes::Scene1, "Scene1"},         {Scenes::Scene2, "Scene2"},           {Scenes::Scene3, "Scene3"},
    {Scenes::Scene4, "Scene4"},         {Scenes::Scene5, "Scene5"},           {Scenes::Scene6, "Scene6"},
    {Scenes::Scene7, "Scene7"},         {Scenes::Scene8, "Scene8"},           {Scenes::Scene9, "Scene9"},
    {Scenes::Scene10, "Scene10"},       {Scenes::Scene11, "Scene11"},         {Scenes::Scene12, "Scene12"},
    {Scenes::Scene13, "Scene13"},       {Scenes::Scene14, "Scene14"},         {Scenes::Scene15, "Scene15"},
    {Scenes::Scene16, "Scene16"},       {Scenes::RateMeScene, "RateMeScene"}, {Scenes::None, "None"},
    {Scenes::HomeADSBox, "HomeADSBox"},
};
}  // namespace

std::string SceneName(Scenes s) {
    for (auto& [v, n] : kSceneNames)
        if (v == s) return n;
    return std::to_string(static_cast<int>(s));
}

Scenes ParseScene(const std::string& name) {
    return Utils::ToEnum(name, Scenes::None, kSceneNames);
}

TransitionPtr SceneLoader::SwitchToScene(Scenes target, float fade_duration) {
    return SceneLoaderBase::SwitchToScene(SceneName(target), fade_duration);
}

TransitionPtr SceneLoader::SwitchToScene(Scenes target, float fade_duration, engine::LoadSceneMode mode) {
    return SceneLoaderBase::SwitchToScene(SceneName(target), fade_duration, mode);
}

TransitionPtr SceneLoader::SwitchToScene(Scenes target, TransitionMethod type, float fade_duration,
                                         engine::LoadSceneMode mode) {
    return SceneLoaderBase::SwitchToScene(SceneName(target), type, fade_duration, mode);
}

Scenes SceneLoader::GetCurrentScene() {
    return ParseScene(SceneLoaderBase::GetCurrentSceneName());
}

TransitionPtr SceneLoader::SimulateTransition(std::function<void()> on_screen_obscured, bool show_ads,
                                              float override_duration) {
    std::function<void()> ads;
    if (show_ads && *interstitialShow) ads = *interstitialShow;
    return SceneLoaderBase::SimulateTransition(std::move(on_screen_obscured), ads, override_duration);
}

void SceneLoader::OverrideBannerSettings(std::optional<bool> visible, std::optional<int> pos) {
    if (*bannerOverride) (*bannerOverride)(visible, pos);
}

void SceneLoader::AddOnSceneLoaded(OnSceneLoadedDelegate d) {
    if (!*listening_) {
        *listening_ = true;
        engine::SceneManager::activeSceneChanged() +=
            engine::Delegate<void(engine::Scene, engine::Scene)>(&SceneLoader::SceneLoadedReady);
    }
    *onSceneLoaded_ += std::move(d);
}

void SceneLoader::RemoveOnSceneLoaded(const OnSceneLoadedDelegate& d) {
    *onSceneLoaded_ -= d;
    if (*listening_ && !*onSceneLoaded_) {
        *listening_ = false;
        engine::SceneManager::activeSceneChanged() -=
            engine::Delegate<void(engine::Scene, engine::Scene)>(&SceneLoader::SceneLoadedReady);
    }
}

void SceneLoader::SceneLoadedReady(engine::Scene last, engine::Scene next) {
    if (!*onSceneLoaded_) return;
    onSceneLoaded_->Invoke(ParseScene(last.name()), ParseScene(next.name()));
}

void RegisterSceneLoader() {
    engine::RegisterEntryPoint(
        engine::EntryPhase::AfterSceneLoad, "SceneLoaderBase.StaticAwake",
        [] { SceneLoaderBase::StaticAwake(); }, 10);
}

}  // namespace framework
