#pragma once
// The hiding scenes (Scene3, 5, 7, 9, 11, 13, 15): the dragon comes looking for the heroine,
// the child picks on the animals panel the animal she turns into, the dragon searches, looks
// into his tablet and gives up, and she turns back. One script for all of them; each scene
// differs only by its row of names and lines. Scene15, the last, has an ending of its own.
#include <string>
#include <vector>

#include "game/core/GameController.h"
#include "game/core/InputManager.h"

namespace game {

struct OneAnimalRow {
    std::string animal;                    // the right item of the panel
    std::string choice;                    // the heroine's line for the right choice
    std::string point;                     // where the animal appears
    float walk1Scale = 0, walk2Scale = 0;  // the dragon's size at his two stops; 0: his default size
    std::string look, heroine, dragon;     // the lines after he has looked into his tablet
    std::vector<float> endWaits;           // waits before the ending
};

class OneAnimalScene : public GameController {
public:
    static constexpr float burstLife = 4.0f;
    static constexpr float scaleSpeed = 4.0f;
    static constexpr const char* wrongChoiceLog = "Так меня легко найдет ледяной дракон";

    engine::Ref<engine::GameObject> effect;                   // the burst (a magic cloud)
    engine::Ref<engine::GameObject> sourceTransformationObj;  // the animal she turns into
    bool choiceDone = false;

    const OneAnimalRow& row() const { return row_; }
    // The animal made in the scene (null before the choice and once it has gone).
    engine::GameObject* animal() const { return animal_.get(); }
    engine::Routine Process() override;
    // What the script says and plays, for the content checker.
    virtual std::vector<std::string> SpokenLines() const;
    virtual std::vector<std::string> SoundEffects() const;

protected:
    explicit OneAnimalScene(OneAnimalRow row) : row_(std::move(row)) {}
    // Steps 1 to 7: from the fade-in to the heroine's vanishing.
    static engine::Routine ChooseAndHide(engine::Ref<OneAnimalScene> self);
    engine::Ref<engine::GameObject> animal_;

private:
    static engine::Routine Script(engine::Ref<OneAnimalScene> self);
    // One frame of the choice: true once the right animal was touched.
    bool ChoiceFrame();
    OneAnimalRow row_;
    TapOnce tap_;
};

class Scene3 : public OneAnimalScene {
public:
    Scene3();
};
class Scene5 : public OneAnimalScene {
public:
    Scene5();
};
class Scene7 : public OneAnimalScene {
public:
    Scene7();
};
class Scene9 : public OneAnimalScene {
public:
    Scene9();
};
class Scene11 : public OneAnimalScene {
public:
    Scene11();
};
class Scene13 : public OneAnimalScene {
public:
    Scene13();
};

// The last hiding scene: the heroine flies away as a white bird, the dragon cannot find her
// and cries; the friends will not be frozen at the party again ("Scene2Version").
class Scene15 : public OneAnimalScene {
public:
    engine::Ref<engine::GameObject> effectBloomIpad;  // the glow on the dragon's tablet
    engine::Ref<engine::GameObject> transformedPepa;  // the bird made in the scene

    Scene15();
    engine::Routine Process() override;
    std::vector<std::string> SpokenLines() const override;
    std::vector<std::string> SoundEffects() const override;

private:
    static engine::Routine Ending(engine::Ref<Scene15> self);
};

}  // namespace game
