#pragma once
// Rubbing a dusty picture clean: every frame the finger is held on the dust, a brush-shaped
// hole is punched into a small mask (Width × Height pixels, stretched over the dust), the
// dust is hidden wherever the mask is open, and once more than a fifth of the mask is open
// the dust fades away.
//
// The mask is stamped on the CPU after the frame's updates, the same way headless and in a
// window, so what a test measures is what the child sees; the dust's material hides the
// dust through it (Material::eraseMask). Holes are stamped along the way from the last one,
// so a fast finger leaves no gaps.
#include <memory>
#include <optional>

#include "engine/core/Math.h"
#include "engine/core/Statics.h"
#include "engine/render/Render.h"
#include "game/core/InputManager.h"
#include "game/core/Scenes.h"

namespace game {

class MaskCamera : public InputBase {
public:
    static inline engine::Static<engine::Ref<MaskCamera>> Instance;

    engine::Ref<engine::GameObject> dust;
    std::shared_ptr<engine::Material> eraser_material;
    bool clear_gl = false;
    engine::Rect screen_rect;
    std::optional<engine::Vector2> newHolePosition;
    float scale = 5;
    int Width = 150;
    int Height = 60;
    float showing_time = 1;
    float cur_time = 0;
    bool image_shown = false;
    bool image_showing = false;
    bool isGameStarted = false;
    bool isTaskCompleted = false;
    int count = 0;

    void Awake() override;
    void LateUpdate() override;

    void Init();
    void Release();
    void ShowImage();
    bool IsImageShown() const { return image_shown; }
    void Process();
    // Punches the brush at (x, y) in mask pixels and returns a copy of the mask.
    std::shared_ptr<engine::Texture2D> CutHole(float x, float y);
    static float CleaningPercent(const engine::Texture2D& image);
    // The drawing hook: clears the mask when asked and punches the pending hole.
    void OnPostRender();

    // The mask the dust is hidden through (alpha above 0: open).
    const std::shared_ptr<engine::Texture2D>& mask() const { return mask_; }

private:
    // True when a mask pixel changed.
    bool Stamp(float x, float y);
    std::shared_ptr<engine::Texture2D> CutHole(float x, float y, bool changed);
    void SetDustAlpha(float a);
    std::shared_ptr<engine::Texture2D> mask_;
    std::optional<engine::Vector2> lastHole_;
};

// The per-frame driver of the wiping: reads the finger through the scene's InputManager and
// lets the mask follow it until the dust has faded. It is also the scene's back action.
class Cleaning : public BaseController {
public:
    bool finish = false;
    bool animating = false;
    bool b_end = false;
    float time = 0;
    engine::Vector2 first_pos;
    // Where the back key leaves to (through the scene loader).
    Scenes back_scene = Scenes::Map;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void Init() override;
    void Process() override;
    void Release() override;
};

}  // namespace game
