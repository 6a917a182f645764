#pragma once
// The opening and closing scene of the story: the narrator and the heroine introduce the
// story; after the last scene the closing version plays and the game returns to the menu.
#include "game/core/GameController.h"

namespace game {

class Scene1 : public GameController {
public:
    int sceneVersion = 0;
    void Awake() override;
    engine::Routine ProcessFirst();
    engine::Routine ProcessSecond();

protected:
    void StartScript() override;

private:
    static engine::Routine First(engine::Ref<Scene1> self);
    static engine::Routine Second(engine::Ref<Scene1> self);
};

// Speak and wait: the line starts at the first call, the step ends when it has ended (or at
// once for a line that cannot be found).
engine::Routine Speak(engine::Ref<PlayerController> who, std::string line);

}  // namespace game
