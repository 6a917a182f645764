/*
 * Runs a puzzle in which numbered pieces go to places with the same number, by drag or by tap.
 * Script speaks, sets game to true and waits; from then on Update passes input to Drag or Tap.
 * Place takes each fitted piece off list_childs, and once that list is empty Update clears game,
 * which wakes Script for the burst and the ending. The glides run as separate coroutines, so input
 * goes on while pieces move.
 */
#include "game/scenes/Scene8.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Render.h"
#include "game/core/Helpers.h"
#include "game/core/InputManager.h"
#include "game/core/PlayerController.h"
#include "game/core/SoundEffectsController.h"
#include "game/core/StaticParams.h"
#include "game/scenes/Scene1.h"
#include "game/scenes/StorySteps.h"

namespace game {

using engine::Routine;
using engine::Vector2;

namespace {
void SetOrder(engine::GameObject* g, int order) {
    if (auto* r = g ? g->GetComponent<engine::SpriteRenderer>() : nullptr) r->sortingOrder = order;
}
// A ray of zero length tests a single point: it finds the collider lying under that position.
engine::RaycastHit2D HitAt(Vector2 world) {
    return engine::Physics2D::Raycast(world, Vector2::zero());
}
bool IsPiece(const engine::Transform* t) {
    return t && t->gameObject()->name().find("part") != std::string::npos;
}
}  // namespace

void Scene8::Awake() {
    GameController::Awake();
    for (Scene8_VaseChild* c : engine::FindObjectsOfType<Scene8_VaseChild>()) {
        // Recorded before play starts, since picking a piece up later overwrites its sorting
        // order.
        if (auto* r = c->GetComponent<engine::SpriteRenderer>()) c->defaultSortingOrder = r->sortingOrder;
        list_childs.emplace_back(c);
    }
    for (Scene8_VaseParent* p : engine::FindObjectsOfType<Scene8_VaseParent>())
        list_parents.emplace_back(p);
    // A stored 0 or no stored value selects dragging; any other value selects tapping.
    controlSwipe = engine::PlayerPrefs::GetInt("controlSwipe", 0) == 0;
}

Routine Scene8::Process() {
    return Script(this);
}

// Shows the first unplaced piece that has a free place with its number. A piece with no such place
// is passed over, so it does not block the hint for the pieces after it.
void Scene8::RunHelper() {
    for (auto& piece : list_childs) {
        if (!piece || piece->placed) continue;
        for (auto& place : list_parents)
            if (place && !place->isUsed && place->number == piece->number) {
                HelperStart(HelperType::DragNDrop, piece->transform(), place->transform()->position(), 2.0f);
                return;
            }
    }
    // Nothing left to show: the hint simply ends.
    HelperStop();
}

// Does nothing until Script sets game. Destroyed pieces are dropped first, so they cannot keep the
// puzzle open. After the last piece is placed, the end is noticed on the next frame, when the list
// is found empty.
void Scene8::Update() {
    if (!game) return;
    std::erase_if(list_childs, [](const engine::Ref<Scene8_VaseChild>& c) { return !c; });
    if (list_childs.empty()) {
        game = false;
        return;
    }
    if (controlSwipe)
        Drag();
    else
        Tap();
}

// The caller has already matched the numbers. The piece keeps its world position when it gets its
// new parent, so the glide begins where the piece was let go instead of jumping.
void Scene8::Place(Scene8_VaseChild* piece, Scene8_VaseParent* place) {
    std::erase_if(list_childs, [piece](const engine::Ref<Scene8_VaseChild>& c) { return c.get() == piece; });
    place->isUsed = true;
    StartCoroutine(MoveToCorrectPlace(piece->transform(), place->transform()));
    piece->transform()->SetParent(place->transform(), true);
    piece->placed = true;
}

// Works across frames through pressed and hit: a press picks a piece up, holding moves it, and
// letting go drops it.
void Scene8::Drag() {
    Pointer p = Pointer::Primary();
    if (!pressed) {
        if (!p.Down()) return;
        engine::RaycastHit2D h = HitAt(p.World());
        if (!h || !IsPiece(h.transform.get())) return;
        auto* piece = h.transform->gameObject()->GetComponent<Scene8_VaseChild>();
        // A piece still gliding home has its collider on again, so busyBack is what refuses it
        // here. Otherwise MoveBack and the drag would both move it.
        if (!piece || piece->busyBack || piece->placed) return;
        pressed = true;
        hit = h.transform;
        // With the collider off, the test on release can reach the place beneath instead of
        // hitting the dragged piece itself.
        SetCollider(hit->gameObject(), false);
        SetOrder(hit->gameObject(), 10);
        SFX::Play(pickSound, 1);
        HelperStop();
        return;
    }
    // The piece was destroyed during the drag, so the state is reset and a new press can start.
    if (!hit) {
        pressed = false;
        return;
    }
    if (p.Held()) {
        Vector2 to = p.World();
        // Covers a share of the remaining distance each frame. At 0.02 s per frame that is a
        // tenth: from 2 units away the piece moves 0.2, then 0.18. Its z is kept.
        Vector2 at = Vector2::Lerp(hit->position(), to, 5.0f * engine::Time::deltaTime());
        hit->SetPosition({at.x, at.y, hit->position().z});
        return;
    }
    // Released (or the finger is gone).
    pressed = false;
    engine::GameObject* go = hit->gameObject();
    auto* piece = go->GetComponent<Scene8_VaseChild>();
    // When the finger is no longer present there is no pointer position to use, so the piece's own
    // position decides where it was dropped.
    engine::RaycastHit2D h = HitAt(p.present ? p.World() : Vector2(hit->position()));
    auto* place = h ? h.collider->gameObject()->GetComponent<Scene8_VaseParent>() : nullptr;
    if (piece && place && place->number == piece->number && !place->isUsed) {
        Place(piece, place);
        SFX::Play(placeSound, 1);
    } else {
        // Only a failed drop turns the collider back on; a placed piece keeps it off and cannot be
        // picked up again.
        SetCollider(go, true);
        StartCoroutine(MoveBack(go));
    }
    hit = nullptr;
    RunHelper();
}

// The tapped piece travels to its place by itself, with no drag state involved. Its collider is
// switched off once it is placed, so it cannot be tapped again.
void Scene8::Tap() {
    Pointer p = Pointer::Primary();
    if (!p.Down()) return;
    engine::RaycastHit2D h = HitAt(p.World());
    if (!h || !IsPiece(h.transform.get())) return;
    engine::GameObject* go = h.transform->gameObject();
    auto* piece = go->GetComponent<Scene8_VaseChild>();
    if (!piece) return;
    SetOrder(go, 100);
    for (auto& place : std::vector(list_parents)) {
        if (!place || place->number != piece->number) continue;
        Place(piece, place.get());
        SetCollider(place->gameObject(), false);
        SetCollider(go, false);
        SFX::Play(pickSound, 1);
        RunHelper();
    }
}

// The target is read every frame, so a moving place is still reached. The glide slows as it nears
// and ends within 0.005: from 1 unit away at 0.02 s per frame, that takes 51 frames.
Routine Scene8::MoveToCorrectPlace(engine::Ref<engine::Transform> from, engine::Ref<engine::Transform> to) {
    while (from && to) {
        Vector2 p = from->position(), t = to->position();
        if (Vector2::Distance(p, t) <= 0.005f) {
            SetOrder(from->gameObject(), 1);
            co_return;
        }
        Vector2 n = Vector2::Lerp(p, t, 5.0f * engine::Time::deltaTime());
        from->SetPosition({n.x, n.y, from->position().z});
        co_yield nullptr;
    }
}

// Holds busyBack until the piece is within 0.05 of its default position, which keeps Drag from
// taking it on the way.
Routine Scene8::MoveBack(engine::Ref<engine::GameObject> obj) {
    engine::Ref<Scene8_VaseChild> piece = obj ? obj->GetComponent<Scene8_VaseChild>() : nullptr;
    if (!piece) co_return;
    piece->placed = false;
    piece->busyBack = true;
    while (obj && piece) {
        Vector2 p = obj->transform()->position();
        if (Vector2::Distance(p, piece->defaultPosition) <= 0.05f) {
            piece->busyBack = false;
            SetOrder(obj.get(), 1);
            co_return;
        }
        Vector2 n = Vector2::Lerp(p, piece->defaultPosition, 5.0f * engine::Time::deltaTime());
        obj->transform()->SetPosition({n.x, n.y, obj->transform()->position().z});
        co_yield nullptr;
    }
}

Routine Scene8::Script(engine::Ref<Scene8> self) {
    self->StartCoroutine(StaticParams::AutoFade());
    co_yield engine::WaitForSeconds(1.2f);
    if (!self) co_return;
    co_yield Nested(Speak(self->pepaController, "hp - 22 "));
    if (!self) co_return;
    self->RunHelper();
    self->game = true;
    // Update clears game when no pieces are left. The lambda tests its own reference, so the wait
    // also ends if the scene is destroyed.
    engine::YieldInstruction playing = engine::WaitWhile([self] { return self && self->game; });
    co_yield playing;
    if (!self) co_return;
    engine::Debug::Log("END");
    self->HelperStop();
    if (engine::GameObject* vase = Helpers::Find("VaseParent"))
        Burst(self->winEffect.get(), vase->transform()->position(), 5.0f);
    co_yield engine::WaitForSeconds(3.0f);
    if (!self) co_return;
    // The dragon walks up while she speaks; the tablet comes when both are done.
    engine::Ref<PlayerController> dragon = self->dragonController;
    if (dragon) dragon->Walk("DragonWay_1");
    co_yield Nested(Speak(self->pepaController, "hp - 19 "));
    // The walk began before the speech, so if it is already over this wait ends at once.
    engine::YieldInstruction walking = engine::WaitWhile([dragon] { return dragon && dragon->WalkCheck(); });
    co_yield walking;
    if (!self) co_return;
    co_yield Nested(PlayAndWait(self->dragon_anim, "IPadSwipeEndScene", true));
    co_yield engine::WaitForSeconds(1.0f);
    if (!self) co_return;
    EndScene();
}

void RegisterScene8() {
    engine::RegisterComponent<Scene8, GameController>(
        "Scene8", [](engine::FieldTable<Scene8>& t) { t.Field("winEffect", &Scene8::winEffect); });
}

}  // namespace game
