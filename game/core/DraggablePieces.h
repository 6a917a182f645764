#pragma once
// The pieces of the drag-onto-place tasks and their numbered places: a piece belongs to the
// place with the same number and keeps the home position it glides back to. All behaviour
// belongs to the scene controllers that use them.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace game {

class Scene8_VaseChild : public engine::Component {
public:
    int number = 0;
    engine::Vector2 defaultPosition;  // world x and y, taken when the object starts
    bool placed = false;
    bool busyBack = false;
    int defaultSortingOrder = 0;

    void Start() override;
};

class Scene8_VaseParent : public engine::Component {
public:
    int number = 0;
    bool isUsed = false;
};

}  // namespace game
