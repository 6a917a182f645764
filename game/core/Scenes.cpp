/*
 * Registers the framework's scene components for this game's scene list.
 */
#include "game/core/Scenes.h"

namespace game {

void RegisterScenes() {
    framework::RegisterSceneComponentsFor<Scenes, Scenes::MainMenu>();
}

}  // namespace game
