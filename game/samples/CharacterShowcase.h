#pragma once
// A little play of the character kit for the sample scene: everyone sits, the heroine and the
// dragon get up, walk to their points, turn to each other, talk, the heroine works her magic,
// the friends cheer, and all walk back and sit again, over and over. Lines without a clip are
// mimed for a few seconds, so the mouths move even before the voice clips exist.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "game/core/PlayerController.h"

namespace game {

class CharacterShowcase : public engine::Component {
public:
    float mimeSeconds = 2.0f;
    void Start() override;

private:
    engine::Routine Script();
    engine::Routine Say(engine::Ref<PlayerController> who, std::string line);
    engine::Routine WalkBoth(std::string pepaPoint, std::string dragonPoint, float dragonScale);
    engine::Ref<PlayerController> pepa_, dragon_;
    std::vector<engine::Ref<PlayerController>> friends_;
};

}  // namespace game
