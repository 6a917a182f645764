/*
 * Binds the framework's scene templates to this game's scene list. The enum gives the values,
 * EnumNames gives their texts, and the aliases and inline helpers below fix the template
 * arguments, so that game code need not repeat them. The EnumNames specialisation stands before
 * the aliases and helpers because it must be declared before anything instantiates it.
 */
#pragma once
// The story's scenes: the value names are exactly the scene names of the build. The game
// gives this list to the framework's scene facade and scene components.
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/Reflection.h"
#include "framework/scenes/SceneComponents.h"
#include "framework/scenes/SceneLoader.h"

namespace game {

enum class Scenes {
    InitScene = 0,
    Zuno_Splash = 1,
    Push = 2,
    MainMenu = 3,
    Sample = 4,
    Map = 5,
    Scene1 = 6,
    // Values count up from Scene1 = 6, so Scene16 is 21, just below RateMeScene = 22. IsStoryScene
    // compares against both ends of this run, so a value placed inside it counts as a story scene.
    Scene2,
    Scene3,
    Scene4,
    Scene5,
    Scene6,
    Scene7,
    Scene8,
    Scene9,
    Scene10,
    Scene11,
    Scene12,
    Scene13,
    Scene14,
    Scene15,
    Scene16,
    RateMeScene = 22,
    None = 24,
    HomeADSBox = 25,
};

}  // namespace game

namespace engine {
template <>
struct EnumNames<game::Scenes> {
    // One row for each enum value. The size must grow with the enum, as the explicit numbers leave
    // a gap at 23 and the table cannot be indexed by value.
    static constexpr std::array<std::pair<game::Scenes, std::string_view>, 25> values{{
        {game::Scenes::InitScene, "InitScene"},
        {game::Scenes::Zuno_Splash, "Zuno_Splash"},
        {game::Scenes::Push, "Push"},
        {game::Scenes::MainMenu, "MainMenu"},
        {game::Scenes::Sample, "Sample"},
        {game::Scenes::Map, "Map"},
        {game::Scenes::Scene1, "Scene1"},
        {game::Scenes::Scene2, "Scene2"},
        {game::Scenes::Scene3, "Scene3"},
        {game::Scenes::Scene4, "Scene4"},
        {game::Scenes::Scene5, "Scene5"},
        {game::Scenes::Scene6, "Scene6"},
        {game::Scenes::Scene7, "Scene7"},
        {game::Scenes::Scene8, "Scene8"},
        {game::Scenes::Scene9, "Scene9"},
        {game::Scenes::Scene10, "Scene10"},
        {game::Scenes::Scene11, "Scene11"},
        {game::Scenes::Scene12, "Scene12"},
        {game::Scenes::Scene13, "Scene13"},
        {game::Scenes::Scene14, "Scene14"},
        {game::Scenes::Scene15, "Scene15"},
        {game::Scenes::Scene16, "Scene16"},
        {game::Scenes::RateMeScene, "RateMeScene"},
        {game::Scenes::None, "None"},
        {game::Scenes::HomeADSBox, "HomeADSBox"},
    }};
};
}  // namespace engine

namespace game {

using SceneLoader = framework::SceneLoaderOf<Scenes>;
using GoToSceneButton = framework::GoToSceneButtonOf<Scenes, Scenes::MainMenu>;
using SwitchBackToScene = framework::SwitchBackToSceneOf<Scenes, Scenes::MainMenu>;

inline std::string SceneName(Scenes s) {
    return framework::SceneName(s);
}
inline Scenes ParseScene(const std::string& name) {
    return framework::ParseScene<Scenes>(name);
}
// One of Scene1 … Scene16.
inline bool IsStoryScene(Scenes s) {
    return s >= Scenes::Scene1 && s <= Scenes::Scene16;
}

}  // namespace game
