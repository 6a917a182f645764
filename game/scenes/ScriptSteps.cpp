/*
 * Starts a walk, an animation or an effect for a story script and gives back something to wait on.
 * Both WalkAndWait overloads call Walk at once, in the plain call, and leave waiting and turning
 * to the shared WaitWalk coroutine. Objects are held as Ref and tested again after each wait,
 * since they may vanish meanwhile.
 */
#include "game/scenes/ScriptSteps.h"

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Particles.h"
#include "game/core/Scenes.h"
#include "game/map/MapProgressController.h"

namespace game {

using engine::Routine;

namespace {
Routine WaitWalk(engine::Ref<PlayerController> who, WalkDirection direction) {
    // Built before the yield: g++ 12 destroys a lambda temporary of a co_yield operand twice.
    engine::YieldInstruction walking = engine::WaitWhile([who] { return who && who->WalkCheck(); });
    co_yield walking;
    if (who) who->WalkStop(direction);
}
}  // namespace

Routine WalkAndWait(engine::Ref<PlayerController> who, std::string point, WalkDirection direction) {
    // A null character still yields a valid routine: its wait condition is false from the start.
    if (!who) return WaitWalk(who, direction);
    who->Walk(point);
    return WaitWalk(who, direction);
}

Routine WalkAndWait(engine::Ref<PlayerController> who, engine::Vector2 target, WalkDirection direction) {
    if (who) who->Walk(target);
    return WaitWalk(who, direction);
}

Routine PlayAndWait(engine::Ref<engine::Animator> anim, std::string state) {
    if (!anim) co_return;
    anim->Play(state);
    // Only layer 0 is tested; if the state is not current at the first test, the wait ends there.
    engine::YieldInstruction current = engine::WaitWhile(
        [anim, state] { return anim && anim->GetCurrentAnimatorStateInfo(0).IsName(state); });
    co_yield current;
}

engine::GameObject* Burst(const engine::GameObject* effect, engine::Vector3 at, float lifetime) {
    if (!effect) return nullptr;
    engine::GameObject* copy = engine::Instantiate(effect, at, engine::Quaternion::identity());
    engine::Destroy(copy, lifetime);
    return copy;
}

void StopEffect(engine::GameObject* effect, float removeAfter) {
    if (!effect) return;
    if (auto* ps = effect->GetComponent<engine::ParticleSystem>()) ps->Stop(true);
    engine::Destroy(effect, removeAfter);
}

void EndScene() {
    // The scene that ends is the one completed, also when it was not opened from the map.
    Scenes active = ParseScene(engine::SceneManager::GetActiveScene().name());
    // Any other active scene keeps the playing-now value set earlier. SetSceneCompleted takes no
    // argument, so this must come before it.
    if (active >= Scenes::Scene1 && active <= Scenes::Scene16)
        MapProgressController::SetScenePlayingNow(active);
    MapProgressController::SetSceneCompleted();
    SceneLoader::SwitchToScene(Scenes::Map, -1);
}

}  // namespace game
