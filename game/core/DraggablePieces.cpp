/*
 * Records where a vase piece starts and registers the piece and place components with the engine,
 * listing their fields by name.
 */
#include "game/core/DraggablePieces.h"

#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"

namespace game {

void Scene8_VaseChild::Start() {
    // GameController::MoveBack glides the piece to this point, so it must be read before anything
    // moves the piece.
    defaultPosition = transform()->position();
}

void RegisterDraggablePieces() {
    engine::RegisterComponent<Scene8_VaseChild>(
        "Scene8_VaseChild", [](engine::FieldTable<Scene8_VaseChild>& t) {
            t.Field("number", &Scene8_VaseChild::number)
                .Field("placed", &Scene8_VaseChild::placed)
                .Field("busyBack", &Scene8_VaseChild::busyBack)
                .Field("defaultSortingOrder", &Scene8_VaseChild::defaultSortingOrder);
        });
    engine::RegisterComponent<Scene8_VaseParent>(
        "Scene8_VaseParent", [](engine::FieldTable<Scene8_VaseParent>& t) {
            t.Field("number", &Scene8_VaseParent::number).Field("isUsed", &Scene8_VaseParent::isUsed);
        });
}

}  // namespace game
