/*
 * Runs a cleaning scene as one coroutine, from the opening fade to the scene's end. Awake gathers
 * the spots into list_dirty, then Script takes one tap at a time: the heroine walks over and
 * scrubs, and the spot leaves the list. The empty list ends the loop and starts the closing walks,
 * speech and dragon animation. Script holds the scene through a Ref and tests it after waits,
 * since the scene may be destroyed while the coroutine sleeps.
 */
#include "game/scenes/Scene4.h"

#include <algorithm>

#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics2D.h"
#include "game/core/Helpers.h"
#include "game/core/PlayerController.h"
#include "game/core/SoundEffectsController.h"
#include "game/core/StaticParams.h"
#include "game/scenes/Scene1.h"
#include "game/scenes/StorySteps.h"

namespace game {

using engine::Routine;
using engine::Vector2;

void Scene4::Awake() {
    GameController::Awake();
    // Spots that are inactive could never be tapped, and the scene would wait for them.
    if (engine::GameObject* all = Helpers::Find("AllDirt"))
        all->Walk(false, [&](const engine::GameObject* g) {
            if (g != all && g->name().find("Dirt1") != std::string::npos)
                list_dirty.emplace_back(const_cast<engine::GameObject*>(g));
            return true;
        });
    srcPsSmoke = engine::Resources::LoadTemplate("Effects/CleanSmoke");
}

Routine Scene4::Process() {
    return Script(this);
}

// A spot level with her or to her right puts her on its left. With her at x 0, a spot at (3, -1)
// gives (1.09, -2.51), as -1 is not above -0.8, and a spot at (-2, 0.5) gives (-0.09, -1.51).
Vector2 Scene4::DefinePosition(Vector2 spot) const {
    float heroineX = pepaController ? pepaController->transform()->position().x : 0.0f;
    float x = spot.x < heroineX ? spot.x + 1.91f : spot.x - 1.91f;
    float y = spot.y > -0.8f ? -1.51f : spot.y - 1.51f;
    return {x, y};
}

Routine Scene4::ChangeColor(engine::Ref<engine::SpriteRenderer> sprite) {
    const engine::Color32 target(255, 255, 255, 0);
    while (sprite) {
        engine::Color32 now = sprite->color;
        // Eight-bit steps: a falling channel always moves, so the spot ends clear.
        engine::Color32 next = engine::Color32::Lerp(now, target, 0.8f * engine::Time::deltaTime());
        // A step too small to change alpha would repeat forever, so it jumps to clear and lets the
        // loop end.
        if (next.a == now.a) next.a = 0;
        sprite->color = next;
        if (next.a == 0) co_return;
        co_yield nullptr;
    }
}

engine::Transform* Scene4::FirstSpot() const {
    for (auto& s : list_dirty)
        if (s) return s->transform();
    return nullptr;
}

// Drops dead references too, so a spot destroyed during the scrubbing cannot keep the loop in
// Script waiting.
void Scene4::RemoveSpot(engine::GameObject* spot) {
    std::erase_if(list_dirty,
                  [spot](const engine::Ref<engine::GameObject>& s) { return !s || s.get() == spot; });
}

Routine Scene4::Script(engine::Ref<Scene4> self) {
    self->StartCoroutine(StaticParams::AutoFade());
    co_yield engine::WaitForSeconds(1.2f);
    if (!self) co_return;
    co_yield Nested(Speak(self->pepaController, "hp - 18 "));
    self->HelperTapNext(self->FirstSpot());

    while (self && !self->list_dirty.empty()) {
        co_yield nullptr;
        // Tested once a frame, and each press handed out once: no tap is lost or taken twice.
        engine::Transform* hit = self->tap_.Take();
        if (!hit || hit->gameObject()->name().find("Dirt") == std::string::npos) continue;
        engine::Ref<engine::GameObject> spot = hit->gameObject();
        self->HelperStop();
        // The spot fades but its object stays in the scene, so without this a later tap could
        // start scrubbing it again.
        if (auto* c = spot->GetComponent<engine::Collider2D>()) c->SetEnabled(false);
        engine::Ref<PlayerController> pepa = self->pepaController;
        Vector2 at = spot->transform()->position();
        co_yield Nested(WalkAndWait(pepa, self->DefinePosition(at), WalkDirection::none));
        if (!self || !spot) co_return;
        // She stands beside the spot by now, so she is turned towards it: at x 1.09 with the spot
        // at 3, she faces right.
        if (pepa)
            pepa->WalkStop(at.x < pepa->transform()->position().x ? WalkDirection::left
                                                                  : WalkDirection::right);
        self->StartCoroutine(ChangeColor(spot->GetComponent<engine::SpriteRenderer>()));
        if (self->pepa_anim) self->pepa_anim->Play("CleanDirt");
        // Gives the animator a frame to enter "CleanDirt" before the wait below starts polling for
        // it.
        co_yield nullptr;
        if (!self) co_return;
        if (self->srcPsSmoke)
            self->psSmoke = engine::Instantiate(self->srcPsSmoke.get(), spot->transform()->position(),
                                                engine::Quaternion::identity());
        SFX::PlayLoop(scrubLoop, 1);
        engine::Ref<PlayerController> who = pepa;
        // Scrubbing lasts as long as the animation does. The lambda owns its copy of the
        // reference, so the wait also ends if the heroine is destroyed.
        engine::YieldInstruction scrubbing =
            engine::WaitWhile([who] { return who && who->CheckAnim("CleanDirt"); });
        co_yield scrubbing;
        if (!self) co_return;
        SFX::StopLoop(scrubLoop);
        StopEffect(self->psSmoke.get(), 3.0f);
        // Must come before FirstSpot below, or the next hint would point at the spot just cleaned.
        self->RemoveSpot(spot.get());
        if (spot) Burst(self->effect.get(), spot->transform()->position(), 4.0f);
        self->HelperTapNext(self->FirstSpot());
    }
    if (!self) co_return;
    self->HelperStop();
    co_yield Nested(WalkAndWait(self->pepaController, "Point2", WalkDirection::right));
    if (!self) co_return;
    co_yield Nested(WalkAndWait(self->dragonController, "Point1", WalkDirection::none));
    if (!self) co_return;
    co_yield Nested(Speak(self->pepaController, "hp - 19 "));
    if (!self) co_return;
    co_yield Nested(PlayAndWait(self->dragon_anim, "IPadSwipeEndScene", true));
    co_yield engine::WaitForSeconds(1.0f);
    if (!self) co_return;
    EndScene();
}

void RegisterScene4() {
    engine::RegisterComponent<Scene_4Dirt>("Scene_4Dirt");
    engine::RegisterComponent<Scene4, GameController>(
        "Scene4", [](engine::FieldTable<Scene4>& t) { t.Field("effect", &Scene4::effect); });
}

}  // namespace game
