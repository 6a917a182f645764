/*
 * Runs a painting scene in which tapped parts of a picture get their colour. Script zooms in, then
 * handles taps until list_PaintItems, filled in Awake, is empty; that starts the magic sound, the
 * burst, the zoom out and the closing speech. Each tap starts a fade that runs on its own, so the
 * next part can be tapped before the last has finished. BasicPainting stands apart from this flow
 * and builds a mixed texture for its own sprite.
 */
#include "game/scenes/Scene6.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Particles.h"
#include "game/core/Helpers.h"
#include "game/core/PlayerController.h"
#include "game/core/SoundEffectsController.h"
#include "game/core/StaticParams.h"
#include "game/scenes/Scene1.h"
#include "game/scenes/StorySteps.h"

namespace game {

using engine::Routine;

// ---- the parts ------------------------------------------------------------------------------

void Scene6_OnPaint::Awake() {
    // Only direct children are searched. A part without the effect is allowed, as
    // EffectStopSimulate tests for it.
    for (engine::Transform* c : transform()->children())
        if (c->gameObject()->name() == "PaintEffect") paintEffect = c->gameObject();
    if (paintEffect) paintEffect->SetActive(false);
}

// Marks the part before the early return, so parts without an effect count as used too. Each
// direct child of the effect is stopped separately. Script calls this again for painted parts at
// the end, so it must stay harmless when repeated.
void Scene6_OnPaint::EffectStopSimulate() {
    isUsed = true;
    if (!paintEffect) return;
    for (engine::Transform* c : paintEffect->transform()->children())
        if (auto* ps = c->gameObject()->GetComponent<engine::ParticleSystem>()) ps->Stop(false);
}

// Works on a new texture, so the original's pixels are not changed. With a height of 100, rows 0
// to 59 come from the target and rows 60 to 99 stay original; at a height of 40 or less nothing is
// taken from the target. A smaller target fills only the area it covers.
void BasicPainting::Start() {
    if (!originalTexture) return;
    const int w = originalTexture->width(), h = originalTexture->height();
    tmpTexture = std::make_shared<engine::Texture2D>(w, h);
    tmpTexture->SetPixels32(originalTexture->GetPixels32());
    engine::Debug::Log(std::to_string(h));
    // Row 0 is the bottom: every row but the top 40 comes from the target (where it has one).
    if (targetTexture)
        for (int y = 0; y <= h - 41 && y < targetTexture->height(); ++y)
            for (int x = 0; x < w && x < targetTexture->width(); ++x)
                tmpTexture->SetPixel32(x, y, targetTexture->GetPixel32(x, y));
    tmpTexture->Apply();
    if (auto* r = GetComponent<engine::SpriteRenderer>()) {
        // The sprite gets its own copy of the material, because setting the texture on a shared
        // one would change every sprite that uses it.
        r->material = r->material ? std::make_shared<engine::Material>(*r->material)
                                  : std::make_shared<engine::Material>();
        r->material->mainTexture = tmpTexture;
    }
}

// ---- the scene ------------------------------------------------------------------------------

void Scene6::Awake() {
    GameController::Awake();
    for (Scene6_OnPaint* p : engine::FindObjectsOfType<Scene6_OnPaint>())
        list_PaintItems.emplace_back(p);
}

Routine Scene6::Process() {
    return Script(this);
}

// Skips parts that have been destroyed; null means there is nothing left to hint at.
engine::Transform* Scene6::FirstItem() const {
    for (auto& p : list_PaintItems)
        if (p) return p->transform();
    return nullptr;
}

Routine Scene6::Script(engine::Ref<Scene6> self) {
    self->StartCoroutine(StaticParams::AutoFade());
    co_yield engine::WaitForSeconds(1.2f);
    if (!self) co_return;
    if (auto* anim = self->GetComponent<engine::Animator>()) anim->Play("Scene8_ZoomIn");
    co_yield engine::WaitForSeconds(1.2f);
    if (!self) co_return;
    co_yield Nested(Speak(self->pepaController, "hp - 25 "));
    if (!self) co_return;
    self->HelperTapNext(self->FirstItem());

    while (self && !self->list_PaintItems.empty()) {
        co_yield nullptr;
        // Tested once a frame, and each press handed out once: no tap is lost or taken twice.
        engine::Transform* hit = self->tap_.Take();
        Scene6_OnPaint* part = hit ? hit->gameObject()->GetComponent<Scene6_OnPaint>() : nullptr;
        if (!part) continue;
        // Taken off the list before the hint is renewed below, so the hint moves on to another
        // part. Dead references go as well, since one left behind would keep the loop from ending.
        std::erase_if(self->list_PaintItems,
                      [part](const engine::Ref<Scene6_OnPaint>& p) { return !p || p.get() == part; });
        // The part stays in the scene after painting; with its collider off, it cannot be hit by a
        // second tap.
        if (auto* c = part->GetComponent<engine::Collider2D>()) c->SetEnabled(false);
        // Started without waiting, unlike the speech, so the loop reads the next tap while the
        // colour is still fading in.
        self->StartCoroutine(self->ChangeColor(part->gameObject()));
        engine::Debug::Log(part->gameObject()->name() + " " + std::to_string(self->list_PaintItems.size()));
        if (self->pepa_anim) self->pepa_anim->Play("Draw");
        part->EffectStopSimulate();
        SFX::Play(brushSound, 1);
        self->HelperTapNext(self->FirstItem());
    }
    if (!self) co_return;
    SFX::Play(magicSound, 1);
    self->HelperStop();
    // The parts are searched for afresh because list_PaintItems is empty by now.
    for (Scene6_OnPaint* p : engine::FindObjectsOfType<Scene6_OnPaint>())
        p->EffectStopSimulate();
    if (engine::GameObject* picture = Helpers::Find("Kartina"))
        Burst(self->winEffect.get(), picture->transform()->position(), 5.0f);
    co_yield engine::WaitForSeconds(3.0f);
    if (!self) co_return;
    engine::Debug::Log("done");
    if (auto* anim = self->GetComponent<engine::Animator>()) anim->Play("Scene8_ZoomOut");
    co_yield engine::WaitForSeconds(1.2f);
    if (!self) co_return;
    co_yield Nested(Speak(self->pepaController, "hp - 19 "));
    if (!self) co_return;
    co_yield Nested(PlayAndWait(self->dragon_anim, "IPadSwipeEndScene", true));
    co_yield engine::WaitForSeconds(1.0f);
    if (!self) co_return;
    EndScene();
}

// Fields are registered by name so that they can be filled from outside the code. tmpTexture is
// left out because Start creates it.
void RegisterScene6() {
    engine::RegisterComponent<Scene6_OnPaint>("Scene6_OnPaint");
    engine::RegisterComponent<BasicPainting>("BasicPainting", [](engine::FieldTable<BasicPainting>& t) {
        t.Field("targetTexture", &BasicPainting::targetTexture)
            .Field("originalTexture", &BasicPainting::originalTexture);
    });
    engine::RegisterComponent<Scene6, GameController>(
        "Scene6", [](engine::FieldTable<Scene6>& t) { t.Field("winEffect", &Scene6::winEffect); });
}

}  // namespace game
