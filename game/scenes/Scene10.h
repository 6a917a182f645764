#pragma once
// The hall: the child rubs the dust off a picture with a sponge that follows the finger with
// soap foam and a rubbing sound (the wiping itself is Wiping.h's).
#include <vector>

#include "engine/render/Render.h"
#include "game/core/GameController.h"
#include "game/scenes/Wiping.h"

namespace game {

class Scene10_Moch : public engine::Component {
public:
    static constexpr const char* rubLoop = "Вытирает что-то";
    static inline engine::Static<engine::Ref<Scene10_Moch>> instance;

    bool isEnabled = false;
    float targetColor = 0;
    std::vector<engine::Ref<engine::SpriteRenderer>> list_sprites;
    engine::Ref<engine::GameObject> srcPs;
    engine::Ref<engine::GameObject> curPS;

    void Awake() override;
    void Update() override;
    void SetEnableDisable(bool enable);

private:
    void Press(engine::Vector2 at);
    void StopFoam();
};

class Scene10 : public GameController {
public:
    engine::Ref<MaskCamera> maskCamera;
    engine::Ref<engine::GameObject> winEffect;

    void Awake() override;
    engine::Routine Process() override;

private:
    static engine::Routine Script(engine::Ref<Scene10> self);
};

}  // namespace game
