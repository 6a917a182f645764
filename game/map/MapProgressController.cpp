#include "game/map/MapProgressController.h"

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "framework/core/NextFrameCall.h"

namespace game {

void MapProgressController::SetScenePlayingNow(Scenes s) {
    engine::Debug::Log("scenePlayingNow " + SceneName(s));
    *playing_ = s;
}

void MapProgressController::SetSceneCompleted() {
    // A story scene opened without the map (started directly) is the one being played.
    Scenes s = *playing_;
    if (!IsStoryScene(s)) {
        Scenes active = ParseScene(engine::SceneManager::GetActiveScene().name());
        if (IsStoryScene(active)) s = active;
    }
    engine::PlayerPrefs::SetInt(CompletedKey(s), 1);
    // On a phone the game is mostly killed in the background rather than quit: a finished
    // scene goes to disk at once.
    framework::NextFrameCall::SavePrefs();
}

bool MapProgressController::CheckIsLevelCompleted(Scenes s) {
    return engine::PlayerPrefs::GetInt(CompletedKey(s), 0) == 1;
}

void RegisterMapProgressController() {
    engine::RegisterComponent<MapProgressController>("MapProgressController");
}

}  // namespace game
