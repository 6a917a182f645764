/*
 * Runs one of two coroutine scripts, picked by the saved number "Scene1Version": zero plays the
 * opening and moves on to the map, while another value plays the closing and returns to the main
 * menu. Awake has to read the number before StartScript branches on it. Both scripts wait on
 * Speak, a helper that the other scenes' scripts use too.
 */
#include "game/scenes/Scene1.h"

#include "engine/core/Prefs.h"
#include "engine/core/Reflection.h"
#include "engine/render/Render.h"
#include "framework/core/NextFrameCall.h"
#include "framework/ui/Layout.h"
#include "game/core/Helpers.h"
#include "game/core/PlayerController.h"
#include "game/core/Scenes.h"
#include "game/core/SoundEffectsController.h"
#include "game/core/StaticParams.h"
#include "game/map/MapProgressController.h"
#include "game/scenes/StorySteps.h"

namespace game {

using engine::Routine;

// Polls TalkDelayed once a frame with the same text until it returns false. The reference is
// tested first on each pass, so a speaker that is absent or destroyed ends the wait.
Routine Speak(engine::Ref<PlayerController> who, std::string line) {
    while (who && who->TalkDelayed(line))
        co_yield nullptr;
}

void Scene1::Awake() {
    FindCharacters();
    sceneVersion = engine::PlayerPrefs::GetInt("Scene1Version", 0);
}

void Scene1::StartScript() {
    StartCoroutine(sceneVersion != 0 ? ProcessSecond() : ProcessFirst());
}

Routine Scene1::ProcessFirst() {
    return First(this);
}
Routine Scene1::ProcessSecond() {
    return Second(this);
}

Routine Scene1::First(engine::Ref<Scene1> self) {
    self->StartCoroutine(StaticParams::AutoFade());
    for (auto& p : self->list_AllPlayers)
        if (p) p->SetSit(true);
    co_yield engine::WaitForSeconds(1.2f);
    // The scene object may be gone after the wait, so the reference is tested before it is used
    // again.
    if (!self) co_return;
    if (auto* anim = self->GetComponent<engine::Animator>()) anim->Play("Zoom");
    int hash = SoundEffectsController::Play_By_Name_Delayed("n - 1");
    while (SoundEffectsController::IsThisClipEnded(hash))
        co_yield nullptr;
    co_yield Nested(Speak(self->pepaController, "hp - 1 "));
    co_yield Nested(Speak(self->pepaController, "hp - 2 "));
    MapProgressController::SetSceneCompleted();
    SceneLoader::SwitchToScene(Scenes::Map, -1);
}

Routine Scene1::Second(engine::Ref<Scene1> self) {
    for (auto& p : self->list_AllPlayers)
        if (p) p->SetSit(true);
    // With the animator off, no clip of its own moves the object away from the position set next.
    if (auto* anim = self->GetComponent<engine::Animator>()) anim->SetEnabled(false);
    self->transform()->SetPosition({-0.25f, -0.89f, -10.0f});
    // 2.8 on the reference screen; the camera's zoom keeps what the screen fit made of it.
    if (engine::Camera* cam = engine::Camera::main()) {
        if (auto* zoom = cam->GetComponent<framework::CameraZoom>())
            zoom->SetDesignSize(2.8f);
        else
            cam->orthographicSize = 2.8f;
    }
    for (engine::GameObject* g : Helpers::FindAll("FreezeCharacter"))
        g->SetActive(false);
    self->StartCoroutine(StaticParams::AutoFade());
    co_yield engine::WaitForSeconds(1.2f);
    if (!self) co_return;
    co_yield Nested(Speak(self->pepaController, "hp - 44"));
    co_yield engine::WaitForSeconds(3.0f);
    // Zero again before leaving, since StartScript takes any other value for the closing; the next
    // visit then plays the opening.
    engine::PlayerPrefs::SetInt("Scene1Version", 0);
    framework::NextFrameCall::SavePrefs();  // the closing is not played again after a kill
    SceneLoader::SwitchToScene(Scenes::MainMenu, -1);
}

void RegisterScene1() {
    engine::RegisterComponent<Scene1, GameController>("Scene1");
}

}  // namespace game
