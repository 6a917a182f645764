#pragma once
// The last party at the birthday table: the friends stand frozen in ice, the child draws the
// magic figure again and the heroine's magic melts the ice; then the child serves the cake,
// five pieces onto five plates (dragged at 5+, tapped at 2+). The story's closing flags are
// stored and the opening scene plays its closing.
#include <string>
#include <vector>

#include "game/core/DraggablePieces.h"
#include "game/core/InputManager.h"
#include "game/scenes/Scene2.h"

namespace game {

// The friends, the flames, the magic points and line, the small game's counters and the
// press are Scene2's; its small game is played with this scene's hints.
class Scene16 : public Scene2 {
public:
    std::vector<engine::Ref<Scene8_VaseParent>> masCharPlate;   // the plates, in the order found
    std::vector<engine::Ref<Scene8_VaseChild>> list_CharCakes;  // the pieces under "Cake2"
    bool cakeGame = false;

    void Awake() override;
    void Update() override;

    engine::Routine SecondProcess();
    // One frame of the cake task.
    void GameCake();
    // The hint on the first piece not yet placed: a drag to the first free plate (5+) or a
    // tap on it (2+); with none left it ends.
    void RunHelper();
    static std::vector<std::string> SpokenLines();
    static std::vector<std::string> SoundEffects();

protected:
    void StartScript() override;
    void SmallGameBegins() override;
    void OnPointCounted(engine::GameObject* point) override;
    void SmallGameSolved() override;

private:
    static engine::Routine Script(engine::Ref<Scene16> self);
    void Serve(engine::Ref<Scene8_VaseChild> piece, engine::Ref<Scene8_VaseParent> plate);
    TapOnce cakeTap_;
};

}  // namespace game
