#pragma once
// The night garden: fireflies wander over the upper part of the screen and the child catches
// them by tapping. A caught firefly speeds away off screen in a burst of light and the garden
// grows a little brighter; when every firefly is caught the dragon closes the scene with his
// tablet.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Render.h"
#include "game/core/GameController.h"

namespace game {

class Scene12 : public GameController {
public:
    struct Firefly {
        std::string fireFlyName;
        engine::Ref<engine::GameObject> firefly;
        engine::Ref<engine::GameObject> followPoint;  // what the firefly flies towards
        bool dead = false;                            // caught
        float speed = 2.0f;                           // units per second
    };
    static constexpr float burstLife = 3.0f;
    static constexpr float arrived = 0.05f;

    std::vector<Firefly> list_FireFly;  // still flying (caught ones leave at their last point)
    engine::Ref<engine::GameObject> FollowPoints;
    int countFireFly = 0;  // not yet caught
    bool gameGoing = false;
    engine::Ref<engine::GameObject> effect;
    engine::Ref<engine::SpriteRenderer> spriteBG;  // "bg1", found on first use
    float targetColor_a = 80.0f;                   // 0–255

    void Awake() override;
    void Update() override;
    engine::Routine Process() override;

    // A point over the upper part of the screen where a firefly may fly: across the view,
    // between 30 % of its height and its top, kept where a child can reach it.
    static engine::Vector3 RandomPoint();
    // Catches the living firefly of that name; false when there is none.
    bool Catch(const std::string& name);
    // The tap hint on the first living firefly, following it; with none left it ends.
    void HintFirstLiving();
    engine::Routine ChangeColorBG();
    static std::vector<std::string> SpokenLines();

private:
    static engine::Routine Script(engine::Ref<Scene12> self);
    static engine::Routine Brighten(engine::Ref<Scene12> self);
    // One frame of flight; false when the walk over the list stops for this frame.
    bool Fly(Firefly& f, float dt, size_t index);
    engine::SpriteRenderer* Background();
};

}  // namespace game
