#pragma once
// The living room: a broken vase is put together. The older age group drags each numbered
// piece onto the outline place with its number; the younger one taps a piece and it glides
// to its place by itself.
#include <vector>

#include "game/core/DraggablePieces.h"
#include "game/core/GameController.h"

namespace game {

class Scene8 : public GameController {
public:
    static constexpr const char* pickSound = "карандаш";
    static constexpr const char* placeSound = "Звук вылета элементов панели, фруктов с корзины";

    std::vector<engine::Ref<Scene8_VaseChild>> list_childs;
    std::vector<engine::Ref<Scene8_VaseParent>> list_parents;
    bool game = false;
    bool pressed = false;
    engine::Ref<engine::Transform> hit;
    engine::Ref<engine::GameObject> winEffect;
    bool controlSwipe = true;  // drag (older group) rather than tap

    void Awake() override;
    void Update() override;
    engine::Routine Process() override;
    engine::Routine MoveBack(engine::Ref<engine::GameObject> _objectToMove) override;
    engine::Routine MoveToCorrectPlace(engine::Ref<engine::Transform> _from,
                                       engine::Ref<engine::Transform> _to) override;
    // A drag hint from the first piece still to place to its free place; none left, no hint.
    void RunHelper();

private:
    static engine::Routine Script(engine::Ref<Scene8> self);
    void Drag();
    void Tap();
    void Place(Scene8_VaseChild* piece, Scene8_VaseParent* place);
};

}  // namespace game
