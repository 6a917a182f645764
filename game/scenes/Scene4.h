#pragma once
// The kitchen: the child taps spots of dirt; for each one the heroine walks over and scrubs
// it away in a cloud of soap bubbles.
#include <vector>

#include "engine/render/Render.h"
#include "game/core/GameController.h"
#include "game/core/InputManager.h"

namespace game {

// A dirt spot may carry it; it has no data or behaviour.
class Scene_4Dirt : public engine::Component {};

class Scene4 : public GameController {
public:
    static constexpr const char* scrubLoop = "Вытирает что-то";

    std::vector<engine::Ref<engine::GameObject>> list_dirty;
    engine::Ref<engine::GameObject> effect;
    engine::Ref<engine::GameObject> psSmoke;
    engine::Ref<engine::GameObject> srcPsSmoke;

    void Awake() override;
    engine::Routine Process() override;

    // Where the heroine stands to scrub a spot at `spot`: beside it on the side she comes
    // from, on the floor line (or below a low spot).
    engine::Vector2 DefinePosition(engine::Vector2 spot) const;
    using GameController::ChangeColor;
    // Fades a scrubbed spot to clear white.
    static engine::Routine ChangeColor(engine::Ref<engine::SpriteRenderer> sprite);

private:
    static engine::Routine Script(engine::Ref<Scene4> self);
    void RemoveSpot(engine::GameObject* spot);
    engine::Transform* FirstSpot() const;
    TapOnce tap_;
};

}  // namespace game
