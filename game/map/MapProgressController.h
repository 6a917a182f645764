#pragma once
// Story progress: which story scene is being played and which ones the child has finished,
// one preference key per completed scene.
#include "engine/core/Component.h"
#include "engine/core/Statics.h"
#include "framework/scenes/SceneLoader.h"

namespace game {

class MapProgressController : public engine::Component {
public:
    static void SetScenePlayingNow(framework::Scenes _Scene);
    static void SetSceneCompleted();
    static bool CheckIsLevelCompleted(framework::Scenes _Scene);
    static framework::Scenes scenePlayingNow() { return *playing_; }
    static std::string CompletedKey(framework::Scenes s) { return framework::SceneName(s) + "_completed"; }

private:
    static inline engine::Static<framework::Scenes> playing_{framework::Scenes::Sample};
};

}  // namespace game
