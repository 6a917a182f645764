/*
 * Runs the frozen party as one scripted coroutine that hands control to two games and waits for
 * each. Script freezes the friends, starts Scene2's SmallGame and polls isSmallGameEnded, thaws
 * the friends, then opens the cake task through cakeGame. Update drives GameCake, where Serve
 * marks a piece and a plate as taken and lowers partsLeft, the counter Script polls before it
 * stores the story flags and leaves. The small game calls back into the hint overrides here, and
 * RunHelper chooses the cake hints from the marks Serve sets, so it has to run after Serve.
 */
#include "game/scenes/Scene16.h"

#include <algorithm>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Render.h"
#include "framework/core/NextFrameCall.h"
#include "game/core/Helpers.h"
#include "game/core/PlayerController.h"
#include "game/core/Scenes.h"
#include "game/core/SoundEffectsController.h"
#include "game/core/StaticParams.h"
#include "game/map/MapProgressController.h"
#include "game/scenes/Scene1.h"
#include "game/scenes/StorySteps.h"

namespace game {

using engine::GameObject;
using engine::Ref;
using engine::Routine;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

namespace {

engine::SpriteRenderer* SpriteOf(engine::Component* c) {
    return c ? c->GetComponent<engine::SpriteRenderer>() : nullptr;
}

}  // namespace

// ---- creation and start -------------------------------------------------------------------

void Scene16::Awake() {
    // The scene's own version (0 unless the scene gives another), not the one Scene2 reads.
    const int version = sceneVersion;
    // Scene2::Awake overwrites sceneVersion from the stored "Scene2Version", which is why the
    // value is saved before this call and put back after it.
    Scene2::Awake();
    sceneVersion = version;
    for (GameObject* g : Helpers::FindAll("CharPlate"))
        if (auto* plate = g->GetComponent<Scene8_VaseParent>()) masCharPlate.emplace_back(plate);
    if (GameObject* cake = Helpers::Find("Cake2"))
        for (Scene8_VaseChild* piece : cake->GetComponentsInChildren<Scene8_VaseChild>(true))
            list_CharCakes.emplace_back(piece);
}

void Scene16::StartScript() {
    // Calls GameController's start, not Scene2's: that one would hide the plates and "Cake2" again
    // and launch ProcessFirst, the candle script.
    GameController::StartScript();
    engine::Debug::Log(engine::SceneManager::GetActiveScene().name());
    Helpers::SetActiveNamed("Cake2", true);
    Helpers::SetActiveNamed("Plates", true);
    Helpers::SetActiveNamed("CakeBIG", false);
    for (GameObject* g : Helpers::FindAll("Cake_")) {
        auto* piece = g->GetComponent<Scene8_VaseChild>();
        auto* sprite = g->GetComponent<engine::SpriteRenderer>();
        if (piece && sprite) piece->defaultSortingOrder = sprite->sortingOrder + 1;
    }
    StartCoroutine(SecondProcess());
}

// Replaces Scene2's Update, so GameCandles is not polled here. The small game still works, because
// its coroutine reads the input itself.
void Scene16::Update() {
    GameCake();
}

// ---- the script ---------------------------------------------------------------------------

Routine Scene16::SecondProcess() {
    return Script(this);
}

// Static, with a Ref in place of this: the scene can be gone after a wait, so self is tested again
// before the script goes on using it.
Routine Scene16::Script(Ref<Scene16> self) {
    for (auto& f : self->list_Frozen) {
        if (f.goFreezeObj) f.goFreezeObj->SetActive(true);
        // With the animator off the friend holds its pose under the ice. It has to be on again
        // before JoyAnim plays "Joy" on it after the thaw.
        if (f.animCharacter) f.animCharacter->SetEnabled(false);
        if (f.animFrozen) {
            f.animFrozen->SetBool("freeze", true);
            f.animFrozen->SetTrigger("freezeImmediate");
        }
    }
    self->StartCoroutine(StaticParams::AutoFade());
    co_yield engine::WaitForSeconds(1.2f);
    co_yield Nested(Speak(self->pepaController, "hp - 42"));
    if (!self) co_return;

    self->StartCoroutine(self->SmallGame());
    while (self && !self->isSmallGameEnded)
        co_yield engine::WaitForSeconds(0.5f);
    if (!self) co_return;

    Helpers::SetActiveNamed("MagicEffectPos", true);
    if (self->pepaController) self->pepaController->SetMagic();
    // The wait below ends as soon as the current state is not "MagicSwipe". These two frames let
    // the animator enter that state first, otherwise the wait could end before the gesture begins.
    co_yield nullptr;
    co_yield nullptr;
    {
        Ref<engine::Animator> anim = self->pepa_anim;
        engine::YieldInstruction casting = engine::WaitWhile(
            [anim] { return anim && anim->GetCurrentAnimatorStateInfo(0).IsName("MagicSwipe"); });
        co_yield casting;
    }
    co_yield engine::WaitForSeconds(1.7f);
    if (!self) co_return;
    for (auto& f : self->list_Frozen) {
        if (f.animFrozen) f.animFrozen->SetBool("freeze", false);
        if (f.animCharacter) f.animCharacter->SetEnabled(true);
        self->StartCoroutine(self->JoyAnim(f.animCharacter));
    }
    co_yield nullptr;
    co_yield Nested(Speak(self->pepaController, "hp - 43"));
    if (!self) co_return;

    // GameCake ignores input until this is set, so no piece can be taken while the friends are
    // frozen or the line is being spoken.
    self->cakeGame = true;
    self->RunHelper();
    while (self && self->partsLeft > 0)
        co_yield engine::WaitForSeconds(0.5f);
    if (!self) co_return;
    self->cakeGame = false;
    self->HelperStop();
    co_yield engine::WaitForSeconds(1.5f);
    if (!self) co_return;

    engine::Debug::Log("end");
    // Scene2::Awake reads "Scene2Version" back as its sceneVersion, and 0 there selects the
    // variant in which the small game freezes the friends.
    engine::PlayerPrefs::SetInt("Scene1Version", 1);
    engine::PlayerPrefs::SetInt("Scene2Version", 0);
    // On disk at once: the next entry to the opening plays its closing even if the child leaves now.
    framework::NextFrameCall::SavePrefs();
    co_yield engine::WaitForSeconds(0.3f);
    if (!self) co_return;
    for (auto& f : self->list_Frozen)
        self->StartCoroutine(self->JoyAnim(f.animCharacter));
    self->StartCoroutine(self->JoyAnim(self->pepa_anim));
    co_yield engine::WaitForSeconds(2.0f);
    if (!self) co_return;
    MapProgressController::SetSceneCompleted();
    SceneLoader::SwitchToScene(Scenes::Scene1, -1);
}

std::vector<std::string> Scene16::SpokenLines() {
    // "hp - 36" is not in this script: Scene2's small game speaks it when a try runs out of time.
    return {"hp - 42", "hp - 36", "hp - 43"};
}

std::vector<std::string> Scene16::SoundEffects() {
    return {"cake_hit-01", "cake_fligh", "magic - магия", "Запеклось печенье"};
}

// ---- the small game's hints ---------------------------------------------------------------

void Scene16::SmallGameBegins() {
    GameObject* first = list_Points.empty() ? nullptr : list_Points[0].get();
    // Unlike the base version, this one freezes nobody, since Script has already done so, and it
    // hints at the first point only in version 0.
    if (sceneVersion == 0) HelperStart(HelperType::Tap, first ? first->transform() : nullptr, nullptr);
}

void Scene16::OnPointCounted(GameObject* point) {
    if (!point) return;
    // Runs before the small game raises its counter. The hint is set on the point just counted and
    // then on its successor: after Point2 it goes to Point3. The last point has no successor, so
    // the hint stays there until SmallGameSolved stops it.
    HelperStart(HelperType::Tap, point->transform(), nullptr);
    auto it = std::find_if(list_Points.begin(), list_Points.end(),
                           [point](const Ref<GameObject>& p) { return p.get() == point; });
    if (it != list_Points.end() && it + 1 != list_Points.end() && *(it + 1))
        HelperStart(HelperType::Tap, (*(it + 1))->transform(), nullptr);
}

void Scene16::SmallGameSolved() {
    HelperStop();
    // The figure is drawn: its points go with the magic and leave the table to the cake.
    for (auto& p : list_Points)
        if (p) p->SetActive(false);
}

// ---- the cake -----------------------------------------------------------------------------

void Scene16::RunHelper() {
    // Both searches take the first entry still free in list order. A tap needs no target, so the
    // lack of a free plate ends the hint only in drag mode.
    Ref<Scene8_VaseChild> piece = Extensions::FirstOrDefault(
        list_CharCakes, [](const Ref<Scene8_VaseChild>& c) { return c && !c->placed; });
    Ref<Scene8_VaseParent> plate = Extensions::FirstOrDefault(
        masCharPlate, [](const Ref<Scene8_VaseParent>& p) { return p && !p->isUsed; });
    // Nothing left to serve: the hint ends rather than pointing at a piece already served.
    if (!piece || (controlSwipe && !plate)) {
        HelperEnd();
        return;
    }
    if (controlSwipe)
        HelperStart(HelperType::DragNDrop, piece->transform(), plate->transform()->position(), 1.0f);
    else
        HelperStart(HelperType::Tap, piece->transform(), nullptr);
}

// The caller makes sure the piece is not placed yet; a second call for the same piece would lower
// partsLeft twice and end the task early.
void Scene16::Serve(Ref<Scene8_VaseChild> piece, Ref<Scene8_VaseParent> plate) {
    if (!piece || !plate) return;
    StartCoroutine(MoveToCorrectPlace(piece->transform(), plate->transform()));
    plate->isUsed = true;
    piece->placed = true;
    piece->transform()->SetParent(plate->transform(), true);
    --partsLeft;
    // A plate without its collider is no longer found by the drop test in GameCake, so it cannot
    // receive a second piece.
    SetCollider(plate.get(), false);
    if (auto* r = SpriteOf(piece.get())) r->sortingOrder = 5;
    SFX::Play("cake_fligh", 1.0f);
}

void Scene16::GameCake() {
    if (!cakeGame || partsLeft <= 0) return;
    if (!controlSwipe) {
        Transform* t = cakeTap_.Take();
        if (!t || !Helpers::NameContains(t->gameObject()->name(), "Cake")) return;
        Ref<Scene8_VaseChild> piece = t->GetComponent<Scene8_VaseChild>();
        if (!piece || piece->placed) return;
        // The plates fill from the last found to the first.
        int index = partsLeft - 1;
        // Read before Serve lowers partsLeft: with 5 left the piece goes to plate 4, with 1 left
        // to plate 0. The range check covers a scene with fewer plates than pieces.
        if (index < 0 || index >= static_cast<int>(masCharPlate.size())) return;
        Ref<Scene8_VaseParent> plate = masCharPlate[static_cast<size_t>(index)];
        Serve(piece, plate);
        // In drag mode the collider went off at the grab and stays off once served; a tapped piece
        // has to lose it here.
        SetCollider(piece.get(), false);
        RunHelper();
        return;
    }

    // A drag spans several frames: one frame takes the piece and returns, later ones move it until
    // the button is released.
    if (!pressed) {
        Transform* t = cakeTap_.Take();
        if (!t || !Helpers::NameContains(t->gameObject()->name(), "Cake")) return;
        auto* piece = t->GetComponent<Scene8_VaseChild>();
        // A piece gliding home is taken again only once it is there: two glides pulling it apart
        // would leave it between home and plate.
        if (!piece || piece->busyBack || piece->placed) return;
        pressed = true;
        hit = t;
        SetCollider(piece, false);
        if (auto* r = SpriteOf(piece)) {
            layer = r->sortingOrder;
            r->sortingOrder = 100;
        }
        SFX::Play("cake_hit-01", 1.0f);
        return;
    }

    if (hit) FollowPointer(hit, followSpeed);
    if (!engine::Input::GetMouseButtonUp(0)) return;
    pressed = false;
    Ref<Transform> pieceT = hit;
    hit = nullptr;
    if (!pieceT) return;
    Ref<Scene8_VaseChild> piece = pieceT->GetComponent<Scene8_VaseChild>();
    // A zero direction makes this a point test under the pointer. All hits are examined because
    // other colliders may overlap the plate; a hit named "Plate" without its component ends the
    // search and the piece goes home.
    for (auto& h : engine::Physics2D::RaycastAll(PointerWorld(), Vector2::zero())) {
        if (!h.transform || !Helpers::NameContains(h.transform->gameObject()->name(), "Plate")) continue;
        Ref<Scene8_VaseParent> plate = h.transform->GetComponent<Scene8_VaseParent>();
        if (!plate || !piece) break;
        Serve(piece, plate);
        RunHelper();
        return;
    }
    // The grab switched the collider off, so a piece dropped beside the plates needs it back
    // before it can be taken again.
    SetCollider(pieceT.get(), true);
    StartCoroutine(MoveBack(pieceT->gameObject()));
    RunHelper();
}

void RegisterScene16() {
    engine::RegisterComponent<Scene16, Scene2>("Scene16", [](engine::FieldTable<Scene16>& t) {
        // sceneVersion is inherited, so the plain expression has the base class's member pointer
        // type; the cast turns it into one of Scene16, as the field table expects.
        t.Field("sceneVersion", static_cast<int Scene16::*>(&Scene16::sceneVersion));
    });
}

}  // namespace game
