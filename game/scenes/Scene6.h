#pragma once
// The painting corner: the camera moves close to a grey picture, and each tap on a grey part
// makes the heroine paint while the coloured twin of that part fades in.
#include <memory>
#include <vector>

#include "engine/render/Render.h"
#include "game/core/GameController.h"
#include "game/core/InputManager.h"

namespace game {

// A paintable part of the picture (with a box collider); its coloured twin is the object
// named like it followed by "_True".
class Scene6_OnPaint : public engine::Component {
public:
    engine::Ref<engine::GameObject> paintEffect;  // the child "PaintEffect": sparkles on a grey part
    bool isUsed = false;

    void Awake() override;
    // The part is painted: its sparkles stop.
    void EffectStopSimulate();
};

// Mixes two textures of a sprite when it starts: the top 40 rows of the original, the rest
// from the target.
class BasicPainting : public engine::Component {
public:
    std::shared_ptr<engine::Texture2D> targetTexture, originalTexture, tmpTexture;
    void Start() override;
};

class Scene6 : public GameController {
public:
    static constexpr const char* brushSound = "макнул кисточку в краску";
    static constexpr const char* magicSound = "magic - магия";

    std::vector<engine::Ref<Scene6_OnPaint>> list_PaintItems;
    engine::Ref<engine::GameObject> winEffect;

    void Awake() override;
    engine::Routine Process() override;

private:
    static engine::Routine Script(engine::Ref<Scene6> self);
    engine::Transform* FirstItem() const;
    TapOnce tap_;
};

}  // namespace game
