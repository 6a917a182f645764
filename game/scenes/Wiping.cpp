/*
 * Turns finger positions into holes in a mask texture and fades the dust out once enough is open.
 * Each frame Cleaning::Update refreshes the input, then MaskCamera::Process either records one
 * pending hole or advances the fade. MaskCamera::LateUpdate stamps that hole afterwards, measures
 * the open share and may start the fade through ShowImage. When the fade is over image_shown is
 * set, and Cleaning stops driving the mask. Both find each other through MaskCamera's static
 * Instance, which may be null.
 */
#include "game/scenes/Wiping.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics2D.h"
#include "framework/ui/BackKey.h"
#include "game/core/Scenes.h"

namespace game {

using engine::Color32;
using engine::Texture2D;
using engine::Vector2;

// ---- MaskCamera ---------------------------------------------------------------------------

void MaskCamera::Awake() {
    *Instance = this;
    // Alpha 0 everywhere means nothing is wiped yet. The size is at least 1 × 1, whatever Width
    // and Height say.
    mask_ = std::make_shared<Texture2D>(std::max(1, Width), std::max(1, Height), Color32(0, 0, 0, 0));
    mask_->name = "WipeMask";
}

void MaskCamera::LateUpdate() {
    // Running after the updates lets a hole recorded by Process this frame be stamped in the same
    // frame.
    OnPostRender();
}

void MaskCamera::Init() {
    image_shown = image_showing = false;
    // The mask is not wiped here but at the next OnPostRender, before any hole is stamped.
    clear_gl = true;
    newHolePosition.reset();
    lastHole_.reset();
    count = 0;
    if (!dust) {
        engine::Debug::LogError("MaskCamera.Init: no dust object; nothing can be wiped");
        return;
    }
    dust->SetActive(true);
    auto* r = dust->GetComponent<engine::SpriteRenderer>();
    if (!r) {
        engine::Debug::LogError("MaskCamera.Init: \"" + dust->name() + "\" has no sprite to wipe");
        return;
    }
    // The dust's world bounds are taken once, so dust that moves or is resized later needs another
    // Init for touches to map correctly.
    engine::Bounds b = r->bounds();
    screen_rect = engine::Rect(b.min().x, b.min().y, b.size().x, b.size().y);
    // The dust's own material: a loaded one is shared by everything that names it.
    if (!r->material || r->material->eraseMask != mask_) {
        // A repeated Init finds its own mask on the material and makes no further copy.
        r->material = r->material ? std::make_shared<engine::Material>(*r->material)
                                  : std::make_shared<engine::Material>();
        r->material->eraseMask = mask_;
    }
    SetDustAlpha(1);
}

void MaskCamera::Release() {
    image_shown = image_showing = false;
}

void MaskCamera::ShowImage() {
    image_showing = true;
    // The fade clock starts from zero; from here Process only fades and takes no more holes until
    // Init or Release clears the flags.
    cur_time = 0;
    image_shown = false;
}

void MaskCamera::SetDustAlpha(float a) {
    auto* r = dust ? dust->GetComponent<engine::SpriteRenderer>() : nullptr;
    if (r && r->material) r->material->SetFloat("_Alpha", a);
}

void MaskCamera::Process() {
    // A hole lasts one frame: if the finger is up or off the dust, OnPostRender sees none and ends
    // the stroke.
    newHolePosition.reset();
    if (image_showing) {
        cur_time += engine::Time::deltaTime();
        // The fade starts at half opacity, not full: with a showing_time of 1, alpha is 0.375
        // after 0.25 s. A showing_time of 0 or less goes straight to 0 and also avoids the
        // division.
        SetDustAlpha(engine::Mathf::Lerp(0.5f, 0.0f, showing_time > 0 ? cur_time / showing_time : 1.0f));
        if (cur_time >= showing_time) {
            image_shown = true;
            image_showing = false;
        }
        return;
    }
    if (image_shown || !isGameStarted || !Pointer::Primary().Held()) return;
    InputManager* input = InputManager::Instance->get();
    Vector2 t = input ? input->GetTouchPosition() : Pointer::Primary().World();
    if (!screen_rect.Contains(t) || screen_rect.width <= 0 || screen_rect.height <= 0) return;
    // World position to mask pixels: with xMin -3, a width of 6 and a 150-pixel mask, x = 0
    // becomes (0 + 3) × 150 / 6 = 75. The size test above keeps the divisor positive.
    newHolePosition = Vector2((t.x - screen_rect.xMin()) * static_cast<float>(Width) / screen_rect.width,
                              (t.y - screen_rect.yMin()) * static_cast<float>(Height) / screen_rect.height);
}

void MaskCamera::OnPostRender() {
    // A clear that Init asked for waits here too while a fade runs or has ended, though Init
    // resets both flags itself.
    if (image_showing || image_shown || !mask_) return;
    if (clear_gl) {
        std::fill(mask_->MutablePixels().begin(), mask_->MutablePixels().end(), Color32(0, 0, 0, 0));
        mask_->Apply();
        clear_gl = false;
        lastHole_.reset();
    }
    if (!newHolePosition) {
        lastHole_.reset();  // the finger was lifted or left the dust: the next stroke starts anew
        return;
    }
    Vector2 hole = *newHolePosition;
    newHolePosition.reset();
    const Texture2D* brush = eraser_material ? eraser_material->mainTexture.get() : nullptr;
    bool stamped = false;
    if (lastHole_ && brush && scale > 0) {
        // Between two frames' holes, stamps a third of the brush apart.
        float step = std::max(1.0f, std::min(brush->width(), brush->height()) / scale / 3.0f);
        // With a 100 × 100 brush and scale 5 the step is 100 / 5 / 3 = 6.67 pixels, so holes 30
        // apart give n = 5 and four stamps between them. The end point itself is left to CutHole.
        int n = static_cast<int>(std::ceil(Vector2::Distance(*lastHole_, hole) / step));
        for (int k = 1; k < n; ++k) {
            Vector2 p = Vector2::Lerp(*lastHole_, hole, static_cast<float>(k) / static_cast<float>(n));
            // Stamp stands first so that it runs for every point; the other way round, || would
            // skip it after the first change.
            stamped = Stamp(p.x, p.y) || stamped;
        }
    }
    lastHole_ = hole;
    // Passing `stamped` on gets the in-between stamps applied even when the last one changes
    // nothing.
    std::shared_ptr<Texture2D> image = CutHole(hole.x, hole.y, stamped);
    // On a 150 × 60 mask of 9000 pixels, 1800 open ones are not enough; the fade starts above
    // that.
    if (CleaningPercent(*image) > 0.2f) {
        isTaskCompleted = true;
        ShowImage();
    }
}

// Draws the brush centred on (x, y), shrunk by `scale`, and clips it to the mask. It only edits
// the pixels; the caller must call Apply for the change to show.
bool MaskCamera::Stamp(float x, float y) {
    const Texture2D* brush = eraser_material ? eraser_material->mainTexture.get() : nullptr;
    if (!brush || brush->width() <= 0 || brush->height() <= 0 || scale <= 0) return false;
    bool changed = false;
    const int mw = mask_->width(), mh = mask_->height();
    const float bw = static_cast<float>(brush->width()) / scale,
                bh = static_cast<float>(brush->height()) / scale;
    const float x0 = x - bw / 2, y0 = y - bh / 2;
    // With a brush 20 mask pixels wide at x = 75, x0 is 65 and the range is 65 to 85. Pixel 85
    // then gives u = 1.025 and is skipped, leaving exactly 20 columns.
    const int i0 = std::max(0, static_cast<int>(std::floor(x0))),
              i1 = std::min(mw - 1, static_cast<int>(x0 + bw));
    const int j0 = std::max(0, static_cast<int>(std::floor(y0))),
              j1 = std::min(mh - 1, static_cast<int>(y0 + bh));
    auto& px = mask_->MutablePixels();
    for (int j = j0; j <= j1; ++j) {
        float v = (static_cast<float>(j) + 0.5f - y0) / bh;
        if (v < 0 || v >= 1) continue;
        int by = std::min(brush->height() - 1, static_cast<int>(v * static_cast<float>(brush->height())));
        for (int i = i0; i <= i1; ++i) {
            // Sampling at the pixel's centre: for i = 65 in that example u is 0.025, which is
            // column 2 of a 100-pixel brush.
            float u = (static_cast<float>(i) + 0.5f - x0) / bw;
            if (u < 0 || u >= 1) continue;
            int bx = std::min(brush->width() - 1, static_cast<int>(u * static_cast<float>(brush->width())));
            int a = brush->GetPixel32(bx, by).a;
            if (a == 0) continue;
            Color32& d = px[static_cast<size_t>(j) * static_cast<size_t>(mw) + static_cast<size_t>(i)];
            // White drawn over what is there, as the brush's blended quad would be.
            Color32 over(255, 255, 255, static_cast<uint8_t>(a + d.a * (255 - a) / 255));
            // Alpha builds up, 128 over 128 giving 191, and never passes 255. A pixel already
            // fully open stays equal, so rubbing it again reports no change.
            changed = changed || !(over == d);
            d = over;
        }
    }
    return changed;
}

std::shared_ptr<Texture2D> MaskCamera::CutHole(float x, float y) {
    return CutHole(x, y, false);
}

std::shared_ptr<Texture2D> MaskCamera::CutHole(float x, float y, bool changed) {
    // An unchanged mask keeps its version, so the dust is not rebuilt for a finger at rest.
    if (Stamp(x, y) || changed) mask_->Apply();
    ++count;
    // The caller gets its own copy, so writing to it cannot alter the live mask.
    auto image = std::make_shared<Texture2D>(mask_->width(), mask_->height());
    image->SetPixels32(mask_->GetPixels32());
    image->Apply();
    return image;
}

// Returns a share from 0 to 1, not a percentage. Any alpha above 0 counts as open, so soft brush
// edges count in full.
float MaskCamera::CleaningPercent(const Texture2D& image) {
    const auto& px = image.GetPixels32();
    if (px.empty()) return 0;
    size_t open =
        static_cast<size_t>(std::count_if(px.begin(), px.end(), [](Color32 c) { return c.a != 0; }));
    return static_cast<float>(open) / static_cast<float>(px.size());
}

// ---- Cleaning -------------------------------------------------------------------------------

void Cleaning::Start() {
    if (InputManager* input = InputManager::Instance->get()) input->Init();
    Init();
}

void Cleaning::Init() {
    // Release comes first; the mask's Init then resets it for a new round, which makes Init usable
    // again later.
    Release();
    if (MaskCamera* m = MaskCamera::Instance->get()) m->Init();
    finish = animating = b_end = false;
}

void Cleaning::Release() {
    if (MaskCamera* m = MaskCamera::Instance->get()) m->Release();
}

// The back key, pressed once with no panel open, leaves through the scene loader.
void Cleaning::OnEnable() {
    // The action holds a Ref rather than a bare pointer, so it does nothing if this component is
    // gone when the key is pressed.
    engine::Ref<Cleaning> self = this;
    framework::BackKey::SetSceneAction(this, [self] {
        if (self && !framework::SceneLoaderBase::IsLoadingLevel())
            SceneLoader::SwitchToScene(self->back_scene, -1);
    });
}

void Cleaning::OnDisable() {
    framework::BackKey::ClearSceneAction(this);
}

void Cleaning::Update() {
    // The input must be refreshed first, because MaskCamera::Process asks the InputManager for the
    // touch position.
    if (InputManager* input = InputManager::Instance->get()) input->Process();
    Process();
}

void Cleaning::Process() {
    Pointer p = Pointer::Primary();
    const float now = engine::Time::time();
    if (p.Down()) {
        time = now;
        first_pos = p.screen;
        engine::Camera* cam = engine::Camera::main();
        // A press that hits no collider within 500 units skips the rest of this frame only; if the
        // finger stays down, later frames reach the mask.
        if (!cam || !engine::Physics2D::GetRayIntersection(cam->ScreenPointToRay({p.screen.x, p.screen.y, 0}),
                                                           500.0f))
            return;
    }
    if (p.Held() && !b_end && now - time >= 0.2f) {
        time = now;
        first_pos = p.screen;
    }
    MaskCamera* mask = MaskCamera::Instance->get();
    // Tested before the mask's Process, so the end is noticed one frame after the fade finishes,
    // and b_end then keeps the mask from being driven again.
    if (mask && mask->IsImageShown() && !animating) animating = b_end = true;
    if (!b_end && mask) mask->Process();
}

void RegisterWiping() {
    engine::RegisterComponent<MaskCamera, InputBase>("MaskCamera", [](engine::FieldTable<MaskCamera>& t) {
        t.Field("dust", &MaskCamera::dust)
            .Field("eraser_material", &MaskCamera::eraser_material)
            .Field("scale", &MaskCamera::scale)
            .Field("Width", &MaskCamera::Width)
            .Field("Height", &MaskCamera::Height)
            .Field("showing_time", &MaskCamera::showing_time);
    });
    engine::RegisterComponent<Cleaning, BaseController>(
        "Cleaning", [](engine::FieldTable<Cleaning>& t) { t.Field("back_scene", &Cleaning::back_scene); });
}

}  // namespace game
