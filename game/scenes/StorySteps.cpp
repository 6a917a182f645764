/*
 * Supplies the waiting steps and small helpers that story scripts are built from. Most waits are
 * coroutines that test a condition once per frame and end early when the object they hold is gone.
 * A script wraps such a routine in Nested to run it inside its own, while pointer, collider and
 * effect helpers act at once and never wait.
 */
#include "game/scenes/StorySteps.h"

#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Particles.h"
#include "engine/render/Render.h"
#include "game/core/PlayerController.h"
#include "game/core/Scenes.h"
#include "game/core/Talker.h"
#include "game/map/MapProgressController.h"

namespace game {

using engine::Ref;
using engine::Routine;

// The routine is moved into shared ownership, so the yield instruction keeps it alive after the
// caller's temporary is gone.
engine::YieldInstruction Nested(Routine routine) {
    return engine::YieldInstruction(std::make_shared<Routine>(std::move(routine)));
}

engine::Vector2 PointerWorld() {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return {};
    engine::Vector3 screen = engine::Input::mousePosition();
    engine::Vector3 w = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
    return {w.x, w.y};
}

void SetCollider(engine::GameObject* g, bool enabled) {
    if (auto* c = g ? g->GetComponent<engine::Collider2D>() : nullptr) c->SetEnabled(enabled);
}

void FollowPointer(engine::Transform* what, float speed) {
    if (!what) return;
    const engine::Vector3 at = what->position();
    // The step is a share of the distance left, so the object slows as it nears: at speed 10 and a
    // 0.02 s frame it covers 20% of the gap.
    engine::Vector2 n =
        engine::Vector2::Lerp({at.x, at.y}, PointerWorld(), speed * engine::Time::deltaTime());
    what->SetPosition({n.x, n.y, at.z});
}

Routine QueueLine(Ref<PlayerController> who, std::string line) {
    // Other speech is cut off even when the character is null; only the new line is skipped then.
    if (Talker* t = Talker::instance->get()) t->StopTalkingAndClearQueue();
    if (!who) co_return;
    who->TalkQueue(line, false);
    while (who && who->amITalkingSomethingNow)
        co_yield nullptr;
}

Routine WalkTo(Ref<PlayerController> who, std::string point, WalkDirection facing, float scale) {
    if (!who) co_return;
    // Zero and negative scales both take the default-size walk.
    if (scale > 0)
        who->Walk(point, scale);
    else
        who->Walk(point);
    while (who && who->WalkCheck())
        co_yield nullptr;
    if (who) who->WalkStop(facing);
}

Routine PlayAndWait(Ref<engine::Animator> anim, std::string state, bool frameFirst) {
    if (!anim) co_return;
    anim->Play(state);
    // Without this frame, a state that is not current right after Play would end the loop at once.
    if (frameFirst) co_yield nullptr;
    while (anim && anim->GetCurrentAnimatorStateInfo(0).IsName(state))
        co_yield nullptr;
}

Routine ScaleTowards(Ref<engine::Transform> what, engine::Vector3 target, float speed) {
    while (what) {
        engine::Vector3 s = what->localScale();
        // Exact comparison works because MoveTowards stops on the target instead of passing it.
        // From (1, 1) to (1.5, 1.2) at speed 1, y arrives after 0.2 s and x after 0.5 s. A speed
        // of 0 would never finish unless the scale already matches. The target's z is not used.
        if (s.x == target.x && s.y == target.y) co_return;
        float step = speed * engine::Time::deltaTime();
        s.x = engine::Mathf::MoveTowards(s.x, target.x, step);
        s.y = engine::Mathf::MoveTowards(s.y, target.y, step);
        what->SetLocalScale(s);
        co_yield nullptr;
    }
}

engine::GameObject* Burst(const engine::GameObject* effect, engine::Vector3 position, float life) {
    if (!effect) return nullptr;
    engine::GameObject* copy = engine::Instantiate(effect, position, engine::Quaternion::identity());
    if (copy) engine::Destroy(copy, life);
    return copy;
}

namespace {
Routine WaitWalk(engine::Ref<PlayerController> who, WalkDirection direction) {
    // Built before the yield: g++ 12 destroys a lambda temporary of a co_yield operand twice.
    engine::YieldInstruction walking = engine::WaitWhile([who] { return who && who->WalkCheck(); });
    co_yield walking;
    if (who) who->WalkStop(direction);
}
}  // namespace

Routine WalkAndWait(engine::Ref<PlayerController> who, std::string point, WalkDirection direction) {
    // Walk already runs during this call; the returned routine only waits and then turns the
    // character.
    if (!who) return WaitWalk(who, direction);
    who->Walk(point);
    return WaitWalk(who, direction);
}

Routine WalkAndWait(engine::Ref<PlayerController> who, engine::Vector2 target, WalkDirection direction) {
    if (who) who->Walk(target);
    return WaitWalk(who, direction);
}

void StopEffect(engine::GameObject* effect, float removeAfter) {
    if (!effect) return;
    if (auto* ps = effect->GetComponent<engine::ParticleSystem>()) ps->Stop(true);
    engine::Destroy(effect, removeAfter);
}

void EndScene() {
    // The scene that ends is the one completed, also when it was not opened from the map.
    Scenes active = ParseScene(engine::SceneManager::GetActiveScene().name());
    if (active >= Scenes::Scene1 && active <= Scenes::Scene16)
        MapProgressController::SetScenePlayingNow(active);
    MapProgressController::SetSceneCompleted();
    SceneLoader::SwitchToScene(Scenes::Map, -1);
}

}  // namespace game
