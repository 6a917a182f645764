#include "game/map/MapProgressController.h"

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Reflection.h"
#include "framework/core/NextFrameCall.h"

namespace game {

void MapProgressController::SetScenePlayingNow(framework::Scenes s) {
    engine::Debug::Log("scenePlayingNow " + framework::SceneName(s));
    *playing_ = s;
}

void MapProgressController::SetSceneCompleted() {
    engine::PlayerPrefs::SetInt(CompletedKey(*playing_), 1);
    // On a phone the game is mostly killed in the background rather than quit: a finished
    // scene goes to disk at once.
    framework::NextFrameCall::SavePrefs();
}

bool MapProgressController::CheckIsLevelCompleted(framework::Scenes s) {
    return engine::PlayerPrefs::GetInt(CompletedKey(s), 0) == 1;
}

static const bool registered = engine::RegisterComponent<MapProgressController>("MapProgressController");

}  // namespace game
