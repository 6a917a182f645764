/*
 * Counts a visit only when the active scene's handle changes, so a scene that stays active for
 * many frames counts once; after the target count the result stays true.
 */
#include "engine/core/SceneWatch.h"

#include "engine/core/Scene.h"

namespace engine {

bool SceneWatch::Reached() {
    Scene active = SceneManager::GetActiveScene();
    if (active.handle() != lastHandle_) {
        lastHandle_ = active.handle();
        if (active.name() == name_) ++seen_;
    }
    return seen_ >= count_;
}

std::string SceneWatch::ResolveScene(const std::string& name) {
    int index = SceneManager::GetBuildIndexByName(name);
    return index < 0 ? std::string() : SceneManager::GetSceneNameByBuildIndex(index);
}

}  // namespace engine
