/*
 * Runs a sock matching game in which one sock of each pair hangs from the start and the partners
 * drop in one after another. Awake links the pairs, EasySceneBuilder hangs the first socks, and
 * Script drops the first partner and sets game. From then on Update passes input to GameHard
 * (dragging) or GameEasy (tapping a hanger), and both end in TryHang, which judges the choice,
 * lowers socksLeft and calls for the next sock. At zero Update clears game, the flag Script polls
 * before it plays the ending.
 */
#include "game/scenes/Scene14.h"

#include "engine/anim/Animator.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Render.h"
#include "game/core/Helpers.h"
#include "game/core/PlayerController.h"
#include "game/core/StaticParams.h"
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

// A null sock counts as not hanging.
bool Hanging(const Ref<Scene14_Sock>& s) {
    return s && s->currentSockState == SockState::hanging;
}

}  // namespace

// ---- the sock and the hanger --------------------------------------------------------------

void Scene14_Sock::Awake() {
    // Where Back returns the sock to; GameHard overwrites it at each pick-up.
    defaultPosition = transform()->position();
}

void Scene14_Hanger::Awake() {
    for (Transform* child : transform()->children()) {
        const std::string& n = child->gameObject()->name();
        // Places are told apart by the digit in the child's name, and "1" is tested first, so a
        // name containing both digits becomes the first place.
        if (Helpers::NameContains(n, "1"))
            sockPlace1 = child;
        else if (Helpers::NameContains(n, "2"))
            sockPlace2 = child;
        if (n == "EffectPos") effectTransfom = child;
    }
}

void Scene14_Hanger::DoHangFast(Scene14_Sock* sock) {
    if (!sock) return;
    Transform* place = sockPlace2.get();
    if (!sockPlace_1Busy) {
        // Taken from now on, or the partner would glide onto this sock.
        sockPlace_1Busy = true;
        place = sockPlace1.get();
    }
    if (!place) return;
    sock->transform()->SetParent(place, false);
    sock->transform()->SetLocalPosition({0, 0, 0});
}

// The gliding counterpart of DoHangFast. The first place is marked busy before the glide starts,
// so a sock hung meanwhile goes to the second.
void Scene14_Hanger::DoHang(Scene14_Sock* sock) {
    if (!sock) return;
    if (sockPlace_1Busy) {
        // The pair is complete, so this sock must not be picked up again.
        SetCollider(sock, false);
        StartCoroutine(Hang(sock, sockPlace2));
    } else {
        sockPlace_1Busy = true;
        StartCoroutine(Hang(sock, sockPlace1));
    }
}

Routine Scene14_Hanger::Hang(Ref<Scene14_Sock> sock, Ref<Transform> place) {
    while (sock && place) {
        Transform* t = sock->transform();
        Vector2 p = t->position(), to = place->position();
        // Lerp covers a share of the remaining gap and may never close it fully, so close enough
        // counts as arrived and the zero local position below does the rest.
        if (Vector2::Distance(p, to) <= arrivedAt) {
            // On its peg: it sways and scales with the place from now on.
            t->SetParent(place.get(), false);
            t->SetLocalPosition({0, 0, 0});
            co_return;
        }
        Vector2 n = Vector2::Lerp(p, to, glide * engine::Time::deltaTime());
        // The sock keeps its own z while it glides; x and y alone follow the place.
        t->SetPosition({n.x, n.y, t->position().z});
        co_yield nullptr;
    }
}

// ---- creation and layout ----------------------------------------------------------------

void Scene14::Awake() {
    GameController::Awake();
    std::vector<Scene14_Sock*> socks = engine::FindObjectsOfType<Scene14_Sock>();
    // Counts single socks for now; EasySceneBuilder halves it.
    socksLeft = static_cast<int>(socks.size());
    // Links socks both ways by equal pairNumber. A sock without a match keeps a null sockPair.
    for (Scene14_Sock* s : socks)
        for (Scene14_Sock* other : socks)
            if (other != s && other->pairNumber == s->pairNumber) s->sockPair = other;
    // One entry per primary sock: that one becomes sock1 and hangs from the start, its partner
    // becomes sock2 and is dropped later.
    for (Scene14_Sock* s : socks)
        if (s->primary) list_SockPairs.push_back({s, s->sockPair, nullptr});
    // Dragging is the default: a missing setting reads as 0, and any other value selects tapping.
    controlSwipe = engine::PlayerPrefs::GetInt("controlSwipe", 0) == 0;
}

void Scene14::StartScript() {
    GameController::StartScript();
    EasySceneBuilder();
}

void Scene14::EasySceneBuilder() {
    // One sock of each pair is hung here, so half remain for the child: 8 socks leave 4. This must
    // run once, after Awake has counted.
    socksLeft /= 2;
    std::vector<Scene14_Hanger*> hangers = engine::FindObjectsOfType<Scene14_Hanger>();
    // Pairs and hangers are matched by index, up to the end of the shorter list.
    for (size_t i = 0; i < list_SockPairs.size() && i < hangers.size(); ++i) {
        SockPairs& pair = list_SockPairs[i];
        Scene14_Hanger* h = hangers[i];
        pair.currentHanger = h;
        if (pair.sock1) {
            h->DoHangFast(pair.sock1.get());
            pair.sock1->currentSockState = SockState::hanging;
            SetCollider(pair.sock1.get(), false);
            // TryHang judges the partner by this state and the remembered sock, so both must be
            // set along with the hanging itself.
            h->currentHangerState = HangerState::sock_1;
            h->sockAlreadyHanging = pair.sock1;
        }
        // The partner cannot be touched until Drop has put it in place.
        SetCollider(pair.sock2.get(), false);
    }
}

// ---- the script -------------------------------------------------------------------------

Routine Scene14::Process() {
    return Script(this);
}

Routine Scene14::Script(Ref<Scene14> self) {
    self->StartCoroutine(StaticParams::AutoFade());
    co_yield engine::WaitForSeconds(1.2f);
    co_yield Nested(Speak(self->pepaController, "hp - 34"));
    if (!self) co_return;
    if (auto* anim = self->GetComponent<engine::Animator>()) anim->Play("Zoom_IN");
    self->StartCoroutine(self->DropNewSock());
    self->game = true;
    // Checked once a second, so the ending may start up to a second after the last sock is
    // accepted.
    while (self && self->game)
        co_yield engine::WaitForSeconds(1.0f);
    if (!self) co_return;
    if (GameObject* at = Helpers::Find("WinEffectPos"))
        Burst(self->winEffect.get(), at->transform()->position(), winLife);
    self->HelperStop();
    if (auto* anim = self->GetComponent<engine::Animator>()) anim->Play("Zoom_OUT");
    engine::Debug::Log("END");
    co_yield engine::WaitForSeconds(2.0f);
    // The last pair's remark may still be playing: the heroine's one line in progress is shared
    // by every step that polls her, so speaking now would swallow the closing line.
    for (float waited = 0;
         self && self->pepaController && self->pepaController->soundHash != 0 && waited < 5.0f;
         waited += engine::Time::deltaTime())
        co_yield nullptr;
    co_yield Nested(Speak(self->pepaController, "hp - 19"));
    co_yield Nested(WalkAndWait(self->dragonController, "WayPointDragon_1", WalkDirection::none));
    co_yield Nested(PlayAndWait(self->dragon_anim, "IPadSwipeEndScene", true));
    co_yield engine::WaitForSeconds(1.0f);
    if (!self) co_return;
    EndScene();
}

std::vector<std::string> Scene14::SpokenLines() {
    return {"hp - 34", "hp - 35", "hp - 36", "hp - 19"};
}

Routine Scene14::DropNewSock() {
    return Drop(this);
}

Routine Scene14::Drop(Ref<Scene14> self) {
    if (self->socksLeft <= 0) co_return;
    SockPairs next;
    // Takes the first pair in list order whose partner is not hanging, which is why TryHang marks
    // a sock as hanging before it asks for the next.
    for (auto& p : self->list_SockPairs)
        if (p.sock2 && !Hanging(p.sock2)) {
            next = p;
            break;
        }
    if (!next.sock2) co_return;
    self->droppedSock = next;
    Ref<Scene14_Sock> partner = next.sock2;
    // A copy named after the partner is shown for dropSeconds; then the real sock takes its place.
    // A partner called Sock_3 would load "Socks/Sock_3".
    Ref<GameObject> copy =
        engine::Instantiate(engine::Resources::LoadTemplate("Socks/" + partner->gameObject()->name()));
    co_yield engine::WaitForSeconds(dropSeconds);
    if (!self || !partner) co_return;
    // Zero means that no resting place was set. The first copy's final position is then kept and
    // serves later drops too.
    if (self->goodPosition == Vector3::zero() && copy) self->goodPosition = copy->transform()->position();
    partner->transform()->SetPosition(self->goodPosition);
    if (copy) engine::Destroy(copy.get());
    SetCollider(partner.get(), true);
    if (auto* anim = partner->GetComponent<engine::Animator>()) anim->SetEnabled(false);
    if (!next.sock1) co_return;
    // When dragging, the hint leads from the dropped sock to its twin. When tapping, the sock is
    // selected here in advance and the hint taps the twin, whose hanger is the answer.
    if (self->controlSwipe) {
        self->HelperStart(HelperType::DragNDrop, partner->transform(), next.sock1->transform()->position(),
                          1.0f);
    } else {
        self->hit = partner->transform();
        self->hit_Sock = partner;
        self->HelperStart(HelperType::Tap, next.sock1->transform(), nullptr);
    }
}

Routine Scene14::DoHelp() {
    return Help(this);
}

Routine Scene14::Help(Ref<Scene14> self) {
    // Restarts the wait for the next pulse, also when a wrong choice triggers the help early.
    self->helperTimer = 0;
    Ref<Scene14_Sock> twin = self->droppedSock.sock1;
    if (auto* anim = twin ? twin->GetComponent<engine::Animator>() : nullptr) {
        anim->SetEnabled(true);
        anim->Play("Sock_Scale");
    }
    co_yield engine::WaitForSeconds(2.0f);
}

// ---- the task -----------------------------------------------------------------------------

void Scene14::Update() {
    if (!game) return;
    if (socksLeft > 0) {
        helperTimer += engine::Time::deltaTime();
        if (helperTimer > pulseEvery) StartCoroutine(DoHelp());
    }
    // Clearing game stops input and help here and lets Script leave its waiting loop.
    if (socksLeft == 0) {
        game = false;
        return;
    }
    if (controlSwipe)
        GameHard();
    else
        GameEasy();
}

bool Scene14::TryHang(Scene14_Sock* s, Scene14_Hanger* h) {
    if (!s || !h) return false;
    bool accepted = false;
    // Two cases pass: an empty hanger while the twin hangs nowhere, or a hanger holding one sock
    // of the same pair. With its twin up, a sock of pair 2 is refused by an empty hanger, by one
    // holding pair 3 and by a full one.
    if (h->currentHangerState == HangerState::empty && !Hanging(s->sockPair)) {
        h->DoHang(s);
        h->currentHangerState = HangerState::sock_1;
        h->sockAlreadyHanging = s;
        engine::Debug::Log("молодец");
        accepted = true;
    } else if (h->currentHangerState == HangerState::sock_1 && Hanging(s->sockPair) &&
               h->sockAlreadyHanging && s->pairNumber == h->sockAlreadyHanging->pairNumber) {
        h->DoHang(s);
        h->currentHangerState = HangerState::socks_2;
        engine::Debug::Log("молодец...");
        accepted = true;
    }
    // Without an effect marker the burst appears at the hanger itself.
    Vector3 at = h->effectTransfom ? h->effectTransfom->position() : h->transform()->position();
    if (accepted) {
        // Set while the sock may still be gliding: it keeps GameHard from sending the sock back.
        // Together with the lowered count it must come before DropNewSock, which reads both.
        s->currentSockState = SockState::hanging;
        --socksLeft;
        StartCoroutine(DropNewSock());
        StartCoroutine(Say("hp - 35"));
        Burst(effectGood.get(), at, burstLife);
    } else {
        engine::Debug::Log("Подумай еще..");
        StartCoroutine(Say("hp - 36"));
        // A refusal makes the right twin pulse at once instead of waiting for the timer.
        StartCoroutine(DoHelp());
        Burst(effectBad.get(), at, burstLife);
    }
    return accepted;
}

// Works in two phases told apart by pressed: picking a sock up, then carrying it until the button
// is released.
void Scene14::GameHard() {
    if (!pressed) {
        Transform* t = StaticParams::InputMethod();
        if (!t || !Helpers::NameContains(t->gameObject()->name(), "Sock")) return;
        auto* sock = t->GetComponent<Scene14_Sock>();
        // A sock on its way back cannot be grabbed, or Back and the pointer would both move it.
        if (!sock || sock->busyMoveBack) return;
        pressed = true;
        hit = t;
        hit_Sock = sock;
        // Otherwise the ray cast on release could hit the carried sock instead of the hanger
        // beneath it.
        SetCollider(sock, false);
        sock->defaultPosition = t->position();
        return;
    }
    if (hit) FollowPointer(hit, follow);
    if (!engine::Input::GetMouseButtonUp(0)) return;
    pressed = false;
    Ref<Scene14_Sock> sock = hit_Sock;
    // Stops the following; the local reference still holds the sock for the judgement below.
    hit = nullptr;
    if (!sock) return;
    // With no direction the ray tests just the point under the pointer.
    engine::RaycastHit2D drop = engine::Physics2D::Raycast(PointerWorld(), Vector2::zero());
    if (drop)
        if (auto* hanger = drop.transform->GetComponent<Scene14_Hanger>()) TryHang(sock.get(), hanger);
    // Covers a refusal as well as a drop on something that is no hanger: the sock becomes
    // touchable again and glides back to where it was picked up.
    if (sock && !Hanging(sock)) {
        SetCollider(sock.get(), true);
        StartCoroutine(MoveBack(sock->gameObject()));
    }
}

void Scene14::GameEasy() {
    Transform* t = StaticParams::InputMethod();
    // Drop chooses the sock, so a tap has to name only the hanger. Until the first sock has landed
    // there is none, and taps do nothing.
    if (!t || !hit_Sock) return;
    if (auto* hanger = t->GetComponent<Scene14_Hanger>()) TryHang(hit_Sock.get(), hanger);
}

Routine Scene14::MoveBack(Ref<GameObject> obj) {
    // A null object, or one without the sock component, ends the routine at once.
    return Back(obj ? obj->GetComponent<Scene14_Sock>() : nullptr);
}

Routine Scene14::Back(Ref<Scene14_Sock> sock) {
    if (!sock) co_return;
    sock->busyMoveBack = true;
    while (sock) {
        Transform* t = sock->transform();
        Vector2 p = t->position();
        // Within 0.08 units counts as home, as the glide only nears its goal; busyMoveBack then
        // falls and the sock can be picked up again.
        if (Vector2::Distance(p, sock->defaultPosition) <= 0.08f) {
            sock->busyMoveBack = false;
            co_return;
        }
        Vector2 n = Vector2::Lerp(p, sock->defaultPosition, follow * engine::Time::deltaTime());
        t->SetPosition({n.x, n.y, t->position().z});
        co_yield nullptr;
    }
}

void RegisterScene14() {
    engine::RegisterComponent<Scene14_Sock>("Scene14_Sock", [](engine::FieldTable<Scene14_Sock>& t) {
        // Awake builds the pairs from these two values, so they have to be filled in before it
        // runs.
        t.Field("pairNumber", &Scene14_Sock::pairNumber).Field("primary", &Scene14_Sock::primary);
    });
    engine::RegisterComponent<Scene14_Hanger>("Scene14_Hanger");
    engine::RegisterComponent<Scene14, GameController>("Scene14", [](engine::FieldTable<Scene14>& t) {
        t.Field("goodPosition", &Scene14::goodPosition)
            .Field("effectGood", &Scene14::effectGood)
            .Field("effectBad", &Scene14::effectBad)
            .Field("winEffect", &Scene14::winEffect);
    });
}

}  // namespace game
