/*
 * Lets the child rub with a sponge between two scripted parts, the second of which starts when the
 * mask reports its task completed. The sponge runs on its own Update: touches move it, start and
 * stop foam and sound, and set the opacity its sprites fade towards. The script reaches it through
 * the static instance, which the sponge fills in Awake, and merely switches it on and off.
 */
#include "game/scenes/Scene10.h"

#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "framework/tutorials/FingerTutorial.h"
#include "framework/tutorials/TutorialPrimitives.h"
#include "game/core/Helpers.h"
#include "game/core/InputManager.h"
#include "game/core/PlayerController.h"
#include "game/core/SoundEffectsController.h"
#include "game/core/StaticParams.h"
#include "game/scenes/Scene1.h"
#include "game/scenes/StorySteps.h"

namespace game {

namespace tut = framework::Zuno_Tutorials;
using engine::Routine;
using engine::Vector2;

// ---- the sponge -----------------------------------------------------------------------------

void Scene10_Moch::Awake() {
    *instance = this;
    // Inactive children are collected too. Each sprite takes one fade step here, and Update
    // carries it on towards the initial targetColor of 0.
    for (engine::SpriteRenderer* r : gameObject()->GetComponentsInChildren<engine::SpriteRenderer>(true)) {
        list_sprites.emplace_back(r);
        engine::Color c = r->color;
        c.a = engine::Mathf::Lerp(c.a, 0.0f, 5.0f * engine::Time::deltaTime());
        r->color = c;
    }
    srcPs = engine::Resources::LoadTemplate("Effects/CleanSmoke");
}

// Jumps straight to the touch instead of gliding, and keeps its own z so that its depth does not
// change. Setting targetColor to 1 leaves the fading in to Update.
void Scene10_Moch::Press(Vector2 at) {
    transform()->SetPosition({at.x, at.y, transform()->position().z});
    targetColor = 1;
    SFX::PlayLoop(rubLoop, 1);
    if (srcPs)
        curPS = engine::Instantiate(srcPs.get(), transform()->position(), engine::Quaternion::identity());
}

void Scene10_Moch::StopFoam() {
    SFX::StopLoop(rubLoop);
    StopEffect(curPS.get(), 10.0f);
    // A null curPS tells Update's held branch that foam has to be started again.
    curPS = nullptr;
}

void Scene10_Moch::Update() {
    if (isEnabled) {
        Pointer p = Pointer::Primary();
        if (p.Down()) {
            Press(p.World());
        } else if (p.Held()) {
            // A finger that was already down when the sponge was enabled gave no Down here, so the
            // first held frame does the work of the press.
            if (!curPS) Press(p.World());
            // Trails the finger by covering a share of the gap per frame: at 0.02 s the factor is
            // 0.2, so a gap of 1 unit shrinks to 0.8, then 0.64.
            Vector2 at = Vector2::Lerp(transform()->position(), p.World(), 10.0f * engine::Time::deltaTime());
            transform()->SetPosition({at.x, at.y, transform()->position().z});
            if (curPS) curPS->transform()->SetPosition(transform()->position());
        } else if (p.Up()) {
            targetColor = 0;
            StopFoam();
        }
    }
    // Kept outside the isEnabled test, so a sponge that has just been switched off still fades
    // out. At 0.02 s the step is 0.1, taking opacity from 1 to 0.9, then 0.81.
    const float step = 5.0f * engine::Time::deltaTime();
    for (auto& r : list_sprites)
        if (r) {
            engine::Color c = r->color;
            c.a = engine::Mathf::Lerp(c.a, targetColor, step);
            r->color = c;
        }
}

// Once disabled, Update no longer sees the finger lift, so switching off in the middle of a rub
// has to do what the release would have done.
void Scene10_Moch::SetEnableDisable(bool enable) {
    isEnabled = enable;
    if (enable) return;
    targetColor = 0;
    StopFoam();
}

// ---- the scene ------------------------------------------------------------------------------

void Scene10::Awake() {
    GameController::Awake();
    if (auto found = engine::FindObjectsOfType<MaskCamera>(); !found.empty()) maskCamera = found.front();
}

Routine Scene10::Process() {
    return Script(this);
}

Routine Scene10::Script(engine::Ref<Scene10> self) {
    self->StartCoroutine(StaticParams::AutoFade());
    co_yield engine::WaitForSeconds(1.2f);
    if (!self) co_return;
    co_yield Nested(Speak(self->pepaController, "hp - 28"));
    if (!self) co_return;
    if (auto* anim = self->GetComponent<engine::Animator>()) anim->Play("ZoomIN");
    co_yield engine::WaitForSeconds(1.5f);
    if (!self) co_return;

    // Wiping and sponge are switched on together, after the zoom has had its 1.5 seconds.
    if (self->maskCamera) self->maskCamera->isGameStarted = true;
    if (Scene10_Moch* sponge = Scene10_Moch::instance->get()) sponge->isEnabled = true;
    if (engine::GameObject* at = Helpers::Find("WipeFingerTutor")) {
        auto wipe = std::make_shared<tut::Wipe>(at->transform()->position());
        wipe->SetLoops(-1);
        // A touch stops the hint for good: nothing plays it again.
        self->finger = std::make_shared<tut::FingerTutorial>(wipe);
        self->finger->SetLoops(1000)->OnUpdate([self] {
            if (self) self->Check();
        });
        self->finger->Play();
    }
    // The condition holds the mask's own reference, so it can be tested even if the scene object
    // is gone. A missing mask makes it false, and the script moves on instead of waiting forever.
    engine::Ref<MaskCamera> mask = self->maskCamera;
    engine::YieldInstruction wiping = engine::WaitWhile([mask] { return mask && !mask->isTaskCompleted; });
    co_yield wiping;
    if (!self) co_return;

    if (engine::GameObject* elements = Helpers::Find("Elements"))
        Burst(self->winEffect.get(), elements->transform()->position(), 5.0f);
    if (Scene10_Moch* sponge = Scene10_Moch::instance->get()) sponge->SetEnableDisable(false);
    co_yield engine::WaitForSeconds(3.0f);
    if (!self) co_return;
    if (auto* anim = self->GetComponent<engine::Animator>()) anim->Play("ZoomOut");
    co_yield Nested(Speak(self->pepaController, "hp - 19"));
    if (!self) co_return;
    co_yield Nested(WalkAndWait(self->dragonController, "Dragon_1", WalkDirection::none));
    if (!self) co_return;
    if (self->dragon_anim) self->dragon_anim->Play("IPadSwipeEndScene");
    // Gives the animator a frame to enter the clip; CheckAnim polled at once could still see the
    // previous state and end the wait early.
    co_yield nullptr;
    engine::Ref<PlayerController> dragon = self->dragonController;
    engine::YieldInstruction tablet =
        engine::WaitWhile([dragon] { return dragon && dragon->CheckAnim("IPadSwipeEndScene"); });
    co_yield tablet;
    co_yield engine::WaitForSeconds(1.0f);
    if (!self) co_return;
    EndScene();
}

void RegisterScene10() {
    engine::RegisterComponent<Scene10_Moch>("Scene10_Moch");
    engine::RegisterComponent<Scene10, GameController>(
        "Scene10", [](engine::FieldTable<Scene10>& t) { t.Field("winEffect", &Scene10::winEffect); });
}

}  // namespace game
