/*
 * Lets a menu character answer a tap with a wave and a spoken line. Update filters the tap, Greet
 * claims the scene's single greeting through greeting_, and the Greeting coroutine holds that
 * claim until both voice and wave are done. OnDisable releases it if the object goes away midway.
 */
#include "game/menus/MenuGreeting.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Reflection.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Render.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/ui/EventSystem.h"
#include "game/core/PlayerController.h"
#include "game/core/SoundEffectsController.h"

namespace game {

void MenuGreeting::Update() {
    if (!engine::Input::GetMouseButtonDown(0)) return;
    engine::Vector3 screen = engine::Input::mousePosition();
    if (!engine::ui::EventSystem::RaycastScreenPoint({screen.x, screen.y}).empty()) return;
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    engine::Vector3 world = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
    // A ray of zero length tests just the tapped point, so the character greets when its own
    // collider is the one hit there.
    engine::RaycastHit2D hit = engine::Physics2D::Raycast({world.x, world.y}, engine::Vector2::zero());
    if (hit && hit.collider->gameObject() == gameObject()) Greet();
}

// The search covers this character too, so a second tap on it is refused as well. The flag is set
// before the coroutine starts, leaving no gap for another greeting.
bool MenuGreeting::Greet() {
    for (MenuGreeting* other : engine::FindObjectsOfType<MenuGreeting>())
        if (other->greeting_) return false;
    greeting_ = true;
    StartCoroutine(Greeting(ChooseLine()));
    return true;
}

std::string MenuGreeting::ChooseLine() {
    if (lines.empty()) return "";
    std::string line = lines[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(lines.size())))];
    // A repeat moves on to the following line, wrapping at the end: with three lines, drawing
    // index 2 again gives (2 + 1) % 3 = 0. A single line is allowed to repeat.
    if (line == lastLine_ && lines.size() > 1) {
        size_t i = std::find(lines.begin(), lines.end(), line) - lines.begin();
        line = lines[(i + 1) % lines.size()];
    }
    lastLine_ = line;
    return line;
}

engine::Routine MenuGreeting::Greeting(std::string line) {
    engine::Ref<engine::SkeletonAnimation> skeleton = GetComponentInChildren<engine::SkeletonAnimation>();
    engine::TrackEntryPtr wave;
    if (skeleton && skeleton->skeletonDataAsset && skeleton->skeletonDataAsset->FindAnimation(waveAnimation))
        wave = skeleton->state.SetAnimation(waveTrack, waveAnimation, false);
    // The line answers the tap at once: whatever the voice queue was saying gives way.
    engine::Ref<PlayerController> pc = GetComponent<PlayerController>();
    bool speaking = false;
    if (pc && !line.empty()) {
        SoundEffectsController::StopAll();
        speaking = pc->TalkDelayed(line);
    }
    auto waving = [&] {
        return wave && skeleton && skeleton->state.GetCurrent(waveTrack) == wave && !wave->IsComplete();
    };
    // TalkDelayed is called again each frame until it returns false. The wave counts while its own
    // entry is current on the track, so a replaced or missing wave cannot hold the greeting open.
    while (speaking || waving()) {
        co_yield nullptr;
        if (speaking) speaking = pc && pc->TalkDelayed(line);
    }
    StopWave();
    greeting_ = false;
}

void MenuGreeting::StopWave() {
    auto* skeleton = GetComponentInChildren<engine::SkeletonAnimation>();
    if (!skeleton) return;
    auto current = skeleton->state.GetCurrent(waveTrack);
    // The track is cleared only if it still plays the wave, leaving alone an animation that
    // something else put there.
    if (current && current->animationName() == waveAnimation) skeleton->state.ClearTrack(waveTrack);
}

void MenuGreeting::OnDisable() {
    // The routine ends with the object: the greeting must not stay taken, nor the line's
    // number stay behind for the next greeting to wait on.
    if (greeting_)
        if (auto* pc = GetComponent<PlayerController>()) pc->soundHash = 0;
    StopWave();
    greeting_ = false;
}

void RegisterMenuGreeting() {
    engine::RegisterComponent<MenuGreeting>("MenuGreeting", [](engine::FieldTable<MenuGreeting>& t) {
        t.Field("lines", &MenuGreeting::lines)
            .Field("waveAnimation", &MenuGreeting::waveAnimation)
            .Field("waveTrack", &MenuGreeting::waveTrack);
    });
}

}  // namespace game
