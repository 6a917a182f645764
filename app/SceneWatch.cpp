/*
 * Polls the active scene and counts the changes of handle that lead to the named scene, until the
 * wanted count is reached.
 */
#include "app/SceneWatch.h"

#include "engine/core/Scene.h"

namespace app {

bool SceneWatch::Reached() {
    engine::Scene active = engine::SceneManager::GetActiveScene();
    if (active.handle() != lastHandle_) {
        lastHandle_ = active.handle();
        if (active.name() == name_) ++seen_;
    }
    return seen_ >= count_;
}

std::string SceneWatch::ResolveScene(const std::string& name) {
    int index = engine::SceneManager::GetBuildIndexByName(name);
    // A negative index, for a name not found, becomes an empty string.
    return index < 0 ? std::string() : engine::SceneManager::GetSceneNameByBuildIndex(index);
}

}  // namespace app
