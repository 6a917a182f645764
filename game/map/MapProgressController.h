#pragma once
// Story progress: which story scene is being played and which ones the child has finished,
// one preference key per completed scene.
#include "engine/core/Component.h"
#include "engine/core/Statics.h"
#include "game/core/Scenes.h"

namespace game {

class MapProgressController : public engine::Component {
public:
    static void SetScenePlayingNow(Scenes _Scene);
    static void SetSceneCompleted();
    static bool CheckIsLevelCompleted(Scenes _Scene);
    static Scenes scenePlayingNow() { return *playing_; }
    static std::string CompletedKey(Scenes s) { return SceneName(s) + "_completed"; }

private:
    static inline engine::Static<Scenes> playing_{Scenes::Sample};
};

}  // namespace game
