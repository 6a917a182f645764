/*
 * Plays the birthday scene as a chain of coroutines: First runs the story and starts two games,
 * polling their results every half second. The candle game runs from Update through GameCandles,
 * where Place lowers partsLeft until First goes on. The small game runs inside its own coroutine,
 * Game, which calls SmallGameFrame each frame of a try and sets isSmallGameEnded at the end. Its
 * three hooks, SmallGameBegins, OnPointCounted and SmallGameSolved, let a derived scene change
 * hints and staging without touching the rules. The press state and helper are shared, so the
 * games run one after the other.
 */
#include "game/scenes/Scene2.h"

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Particles.h"
#include "engine/render/Render.h"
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

// ---- the cake ---------------------------------------------------------------------------------

void Scene2_Cake::Awake() {
    list_poses.clear();
    for (Transform* child : transform()->children())
        if (Helpers::NameContains(child->gameObject()->name(), "Pos")) list_poses.emplace_back(child);
}

// Finds the place for the next candle by the digit in its name: 5 left gives "1", 1 left gives
// "5". It depends on the count before the candle is placed, so ask for it before partsLeft is
// lowered. Null when no name holds the digit.
Transform* Scene2_Cake::GetCandlePos(int partsLeft) const {
    std::string digit = std::to_string(6 - partsLeft);
    for (auto& p : list_poses)
        if (p && Helpers::NameContains(p->gameObject()->name(), digit)) return p.get();
    return nullptr;
}

// ---- creation and start -----------------------------------------------------------------------

void Scene2::Awake() {
    GameController::Awake();
    for (auto& p : list_AllPlayers) {
        if (!p || p->playerType != PlayerType::other) continue;
        Frozen f;
        // The callback returns false once the ice object is found, so the first match is kept. A
        // friend without one still gets an entry with null members, and users of list_Frozen test
        // each member.
        p->gameObject()->Walk(true, [&](const GameObject* g) {
            if (g->name() == "FreezeCharacterR") f.goFreezeObj = const_cast<GameObject*>(g);
            return !f.goFreezeObj;
        });
        if (f.goFreezeObj) f.animFrozen = f.goFreezeObj->GetComponent<engine::Animator>();
        f.animCharacter = p->GetComponent<engine::Animator>();
        list_Frozen.push_back(f);
    }
    firesCandles.clear();
    for (GameObject* g : Helpers::FindAll("Candle_Fire"))
        firesCandles.emplace_back(g);
    CakeBIG = Helpers::Find("CakeBIG");
    list_Points.clear();
    // The index is the drawing order. A point that is not found still takes its slot as null, so
    // entry i stays tied to "Point" i.
    for (int i = 0; i < 6; ++i)
        list_Points.emplace_back(Helpers::Find("Point" + std::to_string(i)));
    GameObject* small = Helpers::Find("SmallGame");
    linerenderer = small ? small->GetComponent<engine::LineRenderer>() : nullptr;
    sceneVersion = engine::PlayerPrefs::GetInt("Scene2Version", 0);
    // Dragging is the default: a stored 0 or no stored value gives true, any other value selects
    // tapping.
    controlSwipe = engine::PlayerPrefs::GetInt("controlSwipe", 0) == 0;
}

void Scene2::StartScript() {
    GameController::StartScript();
    Helpers::SetActiveNamed("Cake2", false);
    Helpers::SetActiveNamed("Plates", false);
    Helpers::SetActiveNamed("CakeBIG", true);
    StartCoroutine(ProcessFirst());
}

void Scene2::Update() {
    GameCandles();
}

// These members only pass a Ref on to static coroutines. The body then holds no bare this and can
// notice after a wait that its object is gone.
Routine Scene2::ProcessFirst() {
    return First(this);
}
Routine Scene2::SmallGame() {
    return Game(this);
}
Routine Scene2::JoyAnim(Ref<engine::Animator> animator) {
    return Joy(animator);
}
Routine Scene2::StopStartAnimation(Ref<engine::Animator> animator, bool stop) {
    return StopStart(animator, stop);
}

Routine Scene2::Joy(Ref<engine::Animator> animator) {
    // Each call draws its own delay, so friends started in the same loop do not cheer in step. The
    // animator is tested after the wait because it may have gone meanwhile.
    co_yield engine::WaitForSeconds(engine::Random::Range(0.1f, 1.0f));
    if (animator) animator->Play("Joy");
}

// Stopping is delayed by 3 seconds, during which the animation keeps playing; starting takes
// effect at once.
Routine Scene2::StopStart(Ref<engine::Animator> animator, bool stop) {
    if (stop) {
        co_yield engine::WaitForSeconds(3.0f);
        if (animator) animator->SetEnabled(false);
    } else if (animator) {
        animator->SetEnabled(true);
    }
}

// ---- the script -------------------------------------------------------------------------------

Routine Scene2::First(Ref<Scene2> self) {
    // The lists are gathered from the big cake, inactive children included, because the candles
    // may still be switched off until the loop further down activates them.
    self->list_Candles.clear();
    self->list_CandlesPoses.clear();
    if (self->CakeBIG) {
        for (Scene8_VaseChild* c : self->CakeBIG->GetComponentsInChildren<Scene8_VaseChild>(true))
            if (Helpers::NameContains(c->gameObject()->name(), "TheCandle"))
                self->list_Candles.emplace_back(c);
        for (Scene8_VaseParent* p : self->CakeBIG->GetComponentsInChildren<Scene8_VaseParent>(true))
            if (Helpers::NameContains(p->gameObject()->name(), "CandlePos"))
                self->list_CandlesPoses.emplace_back(p);
    }
    // Starts the candles at 0, so that LerpColor can bring them in to 1 over a second once the
    // first line is spoken.
    for (auto& c : self->list_Candles)
        if (c) StaticParams::SetColor(c->gameObject(), 0.0f);
    self->StartCoroutine(StaticParams::AutoFade());
    co_yield engine::WaitForSeconds(1.2f);
    co_yield Nested(Speak(self->pepaController, "hp - 3 "));
    if (!self) co_return;

    GameObject* sparkle = engine::Resources::LoadTemplate("Scene2/2D_PickItem_02");
    for (auto& c : self->list_Candles) {
        if (!c) continue;
        c->gameObject()->SetActive(true);
        self->StartCoroutine(StaticParams::LerpColor(c->gameObject(), 1.0f, 1.0f));
        Burst(sparkle, c->transform()->position(), candleBurstLife);
    }
    self->RunHelper();
    self->candleGame = true;
    // Place lowers partsLeft from Update while this loop only watches it, so the script goes on up
    // to half a second after the last candle.
    while (self && self->partsLeft > 0)
        co_yield engine::WaitForSeconds(0.5f);
    if (!self) co_return;
    self->candleGame = false;
    self->HelperStop();
    co_yield engine::WaitForSeconds(0.3f);

    if (self->pepaController) self->pepaController->SetMagic();
    co_yield nullptr;
    co_yield engine::WaitForSeconds(2.5f);
    if (!self) co_return;
    for (auto& f : self->list_Frozen)
        self->StartCoroutine(self->JoyAnim(f.animCharacter));
    for (auto& flame : self->firesCandles)
        if (flame) flame->SetActive(true);
    co_yield Nested(Speak(self->pepaController, "hp - 5 "));
    if (!self) co_return;

    if (auto* zoom = self->GetComponent<engine::Animator>()) zoom->Play("Zoom");
    co_yield Nested(WalkTo(self->dragonController, "Dragon_1", WalkDirection::none));
    co_yield Nested(Speak(self->pepaController, "hp - 6 "));
    co_yield Nested(Speak(self->dragonController, "dr - 1 "));
    co_yield Nested(Speak(self->pepaController, "hp - 7 "));
    co_yield Nested(Speak(self->dragonController, "dr - 2 "));
    co_yield Nested(Speak(self->pepaController, "hp - 8 "));
    if (!self) co_return;

    // Started as a coroutine of its own and watched through its flag, which is set only after the
    // points are solved.
    self->StartCoroutine(self->SmallGame());
    while (self && !self->isSmallGameEnded)
        co_yield engine::WaitForSeconds(0.5f);
    if (!self) co_return;

    // Game puts the dragon into its dance at the start of each try and does not end it, so it is
    // brought back to idle here.
    if (self->dragon_anim) self->dragon_anim->Play("Idle");
    Helpers::SetActiveNamed("MagicEffectPos", true);
    co_yield Nested(PlayAndWait(self->pepa_anim, "MagicSwipe", true));
    co_yield engine::WaitForSeconds(2.3f);
    co_yield Nested(Speak(self->pepaController, "hp - 9 "));
    co_yield Nested(Speak(self->pepaController, "hp - 10 "));
    co_yield Nested(Speak(self->dragonController, "dr - 3 "));
    co_yield Nested(Speak(self->pepaController, "hp - 11 "));
    co_yield Nested(Speak(self->dragonController, "dr - 4 "));
    co_yield Nested(Speak(self->pepaController, "hp - 12 "));
    co_yield engine::WaitForSeconds(0.1f);
    co_yield Nested(PlayAndWait(self->dragon_anim, "IPadSwipeEndScene", true));
    co_yield engine::WaitForSeconds(0.3f);
    if (!self) co_return;
    MapProgressController::SetSceneCompleted();
    SceneLoader::SwitchToScene(Scenes::Map, -1);
}

std::vector<std::string> Scene2::SpokenLines() {
    // The trailing spaces belong to the names and match the Speak calls above. The number words
    // come from SwitchPhrase, and "hp - 36" is spoken by Game between tries.
    return {"hp - 3 ",  "one",     "two",      "three",   "four",    "five",    "hp - 5 ",
            "hp - 6 ",  "dr - 1 ", "hp - 7 ",  "dr - 2 ", "hp - 8 ", "hp - 36", "hp - 9 ",
            "hp - 10 ", "dr - 3 ", "hp - 11 ", "dr - 4 ", "hp - 12 "};
}

std::vector<std::string> Scene2::SoundEffects() {
    return {"cake_fligh", "cake_hit-01", "magic - магия", "Запеклось печенье"};
}

// ---- the candles ------------------------------------------------------------------------------

std::string Scene2::SwitchPhrase(int partsLeft) {
    // Takes the count after the placement: the first of five candles leaves 4 and is counted as
    // "one", the last leaves 0 and is "five".
    switch (partsLeft) {
        case 4:
            return "one";
        case 3:
            return "two";
        case 2:
            return "three";
        case 1:
            return "four";
        case 0:
            return "five";
        default:
            return "";
    }
}

void Scene2::RunHelper() {
    // The hint is only a guide: it shows the first unused place in list order, while a drop
    // anywhere on the cake is accepted and GetCandlePos chooses the place.
    Ref<Scene8_VaseChild> candle = Extensions::FirstOrDefault(
        list_Candles, [](const Ref<Scene8_VaseChild>& c) { return c && !c->placed; });
    Ref<Scene8_VaseParent> place = Extensions::FirstOrDefault(
        list_CandlesPoses, [](const Ref<Scene8_VaseParent>& p) { return p && !p->isUsed; });
    if (!candle || !place) {
        HelperEnd();
        return;
    }
    HelperStart(HelperType::DragNDrop, candle->transform(), place->transform()->position(), 2.0f);
}

void Scene2::PlacedCorrect(Ref<Scene8_VaseChild> candle, Ref<Scene8_VaseParent> place) {
    if (!candle || !place) return;
    auto* placeSprite = place->GetComponent<engine::SpriteRenderer>();
    int add = placeSprite ? placeSprite->sortingOrder : 0;
    // Adding the same amount to each renderer lifts the candle to its place's layer and keeps the
    // order among its parts: 1 and 2 on a place at 3 become 4 and 5. Call it once per candle, as
    // the amounts add up.
    for (auto* r : candle->GetComponentsInChildren<engine::Renderer>(true))
        r->sortingOrder += add;
}

void Scene2::Place(Ref<Scene8_VaseChild> candle) {
    auto* cake = CakeBIG ? CakeBIG->GetComponent<Scene2_Cake>() : nullptr;
    // Looked up before partsLeft drops. With 5 left the candle goes to place "1", the count
    // becomes 4 and the phrase below is "one".
    Transform* pos = cake ? cake->GetCandlePos(partsLeft) : nullptr;
    Ref<Scene8_VaseParent> place = pos ? pos->GetComponent<Scene8_VaseParent>() : nullptr;
    StartCoroutine(MoveToCorrectPlace(candle->transform(), pos));
    if (place) place->isUsed = true;
    if (CakeBIG) candle->transform()->SetParent(CakeBIG->transform(), true);
    --partsLeft;
    // RunHelper skips candles with this mark and places with isUsed, so it is called after Place
    // to point at the next pair.
    candle->placed = true;
    StartCoroutine(Say(SwitchPhrase(partsLeft)));
}

void Scene2::GameCandles() {
    if (!candleGame || partsLeft <= 0) return;
    if (!controlSwipe) {
        Transform* t = candleTap_.Take();
        if (!t || !Helpers::NameContains(t->gameObject()->name(), "TheCandle")) return;
        Ref<Scene8_VaseChild> candle = t->GetComponent<Scene8_VaseChild>();
        if (!candle || candle->placed) return;
        auto* cake = CakeBIG ? CakeBIG->GetComponent<Scene2_Cake>() : nullptr;
        // Fetched before Place, which lowers partsLeft; asked afterwards, GetCandlePos would name
        // the next candle's place and PlacedCorrect would use the wrong layer.
        Transform* pos = cake ? cake->GetCandlePos(partsLeft) : nullptr;
        Place(candle);
        SetCollider(t, false);
        RunHelper();
        PlacedCorrect(candle, pos ? pos->GetComponent<Scene8_VaseParent>() : nullptr);
        return;
    }

    if (!pressed) {
        Transform* t = candleTap_.Take();
        if (!t || !Helpers::NameContains(t->gameObject()->name(), "TheCandle")) return;
        auto* candle = t->GetComponent<Scene8_VaseChild>();
        if (!candle || candle->busyBack || candle->placed) return;
        // The hint rests while a candle is held; both ways out of the drag call RunHelper to bring
        // it back.
        HelperStop();
        pressed = true;
        hit = t;
        // The drop test below takes a single hit. With its collider on, the held candle under the
        // pointer could be that hit in place of the cake.
        SetCollider(t, false);
        if (auto* r = t->GetComponent<engine::SpriteRenderer>()) {
            // The layer is kept on the candle itself before 100 lifts it over the rest of the
            // scene for the drag.
            candle->defaultSortingOrder = r->sortingOrder;
            r->sortingOrder = 100;
        }
        SFX::Play("cake_fligh", 1.0f);
        return;
    }

    if (hit) FollowPointer(hit, followSpeed);
    if (!engine::Input::GetMouseButtonUp(0)) return;
    // The press is cleared before the drop is judged, so each later return leaves the state ready
    // for a new grab.
    pressed = false;
    Ref<Transform> candleT = hit;
    hit = nullptr;
    if (!candleT) return;
    Ref<Scene8_VaseChild> candle = candleT->GetComponent<Scene8_VaseChild>();
    engine::RaycastHit2D drop = engine::Physics2D::Raycast(PointerWorld(), Vector2::zero());
    if (candle && drop && Helpers::NameContains(drop.transform->gameObject()->name(), "CakeBIG")) {
        auto* cake = drop.transform->GetComponent<Scene2_Cake>();
        Transform* pos = cake ? cake->GetCandlePos(partsLeft) : nullptr;
        Place(candle);
        SFX::Play("cake_hit-01", 1.0f);
        RunHelper();
        PlacedCorrect(candle, pos ? pos->GetComponent<Scene8_VaseParent>() : nullptr);
        return;
    }
    // Reached when the drop missed the cake: the candle can be touched again, but busyBack refuses
    // a grab while it is gliding home.
    SetCollider(candleT, true);
    StartCoroutine(MoveBack(candleT->gameObject()));
    RunHelper();
}

// ---- the small game ---------------------------------------------------------------------------

void Scene2::SmallGameBegins() {
    // In version 0 the friends freeze while the figure is drawn: the ice appears at once and
    // StopStartAnimation halts their animators 3 seconds later.
    if (sceneVersion == 0) {
        for (auto& f : list_Frozen) {
            if (f.goFreezeObj) f.goFreezeObj->SetActive(true);
            if (f.animFrozen) f.animFrozen->SetBool("freeze", true);
            StartCoroutine(StopStartAnimation(f.animCharacter, true));
        }
    }
    GameObject* first = list_Points.empty() ? nullptr : list_Points[0].get();
    HelperStart(HelperType::Tap, first ? first->transform() : nullptr, nullptr);
}

// Here the hint only shows where to begin and ends with the first counted point; Scene16 overrides
// this to lead from point to point.
void Scene2::OnPointCounted(GameObject*) {
    HelperStop();
}

// Called by Game before isSmallGameEnded is set, so an override has finished its work before the
// waiting script goes on.
void Scene2::SmallGameSolved() {}

void Scene2::SmallGameFrame() {
    if (!Pointer::Primary().Down() || !pointFrame_.First()) return;
    // Keeps the index below in range when all the points have been counted.
    if (rightActionsDone >= static_cast<int>(list_Points.size())) return;
    Ref<GameObject> due = list_Points[static_cast<size_t>(rightActionsDone)];
    if (!due) return;
    bool counted = false;
    for (auto& h : engine::Physics2D::RaycastAll(PointerWorld(), Vector2::zero()))
        if (h.transform && h.transform->gameObject()->name() == due->name()) {
            counted = true;
            break;
        }
    if (!counted) return;
    // The hook runs while rightActionsDone still is the index of this point, before it is raised
    // below.
    OnPointCounted(due.get());
    SFX::Play("magic - магия", 1.0f);
    if (auto* ps = due->GetComponentInChildren<engine::ParticleSystem>()) ps->Pause();
    Vector3 at = due->transform()->position();
    Burst(effect, at, pointBurstLife);
    if (linerenderer) linerenderer->SetPosition(rightActionsDone, at);
    ++rightActionsDone;
    if (linerenderer) {
        // The line keeps one vertex more than the points counted. After the first hit the count is
        // 2 and both vertices lie on Point0; the next hit moves vertex 1 to Point1 and adds vertex
        // 2 there. Setting the new vertex at once keeps a stray segment from showing.
        linerenderer->SetPositionCount(rightActionsDone + 1);
        linerenderer->SetPosition(rightActionsDone, at);
    }
    // attempt is the number of points a try needs. The counter climbs by one from 0 and attempt
    // changes only between tries, so the equality cannot be jumped over.
    if (rightActionsDone == attempt) {
        solved = true;
        engine::Debug::Log("SOLVED");
    } else if (rightActionsDone < static_cast<int>(list_Points.size()) && list_Points[rightActionsDone]) {
        list_Points[rightActionsDone]->SetActive(true);
    }
}

// Repeats timed tries until one is solved. Input is read here and not in Update, so a derived
// scene with its own Update can run the same game, and touches during the spoken line between
// tries are not counted.
Routine Scene2::Game(Ref<Scene2> self) {
    if (self->linerenderer) self->linerenderer->gameObject()->SetActive(true);
    self->SmallGameBegins();
    while (self && !self->solved) {
        if (self->dragon_anim) self->dragon_anim->Play("DancingWithBuben");
        if (!self->list_Points.empty() && self->list_Points[0]) {
            self->list_Points[0]->SetActive(true);
            if (self->linerenderer) {
                // Vertex 0 has to exist before it can be positioned.
                if (self->linerenderer->positionCount() < 1) self->linerenderer->SetPositionCount(1);
                self->linerenderer->SetPosition(0, self->list_Points[0]->transform()->position());
            }
        }
        while (self && self->timer > 0 && !self->solved) {
            self->timer -= engine::Time::deltaTime();
            self->SmallGameFrame();
            if (self->solved) break;
            co_yield nullptr;
        }
        if (!self) co_return;
        if (self->solved) break;
        if (self->linerenderer) self->linerenderer->SetPositionCount(1);
        // Each failed try asks for one point fewer, 6 then 5 and so on, but not fewer than one, so
        // the child gets there in the end.
        if (self->attempt >= 2) --self->attempt;
        // The registered timer value sets the length of the first try only; later ones last
        // tryLength.
        self->timer = tryLength;
        self->rightActionsDone = 0;
        // Hides the points shown so far; the next pass of the outer loop shows the first one
        // again.
        for (auto& p : self->list_Points)
            if (p) p->SetActive(false);
        co_yield Nested(Speak(self->pepaController, "hp - 36"));
        engine::Debug::Log("Again");
        if (!self) co_return;
    }
    if (!self) co_return;
    self->SmallGameSolved();
    self->isSmallGameEnded = true;
    if (self->linerenderer) self->linerenderer->SetPositionCount(1);
    for (engine::ParticleSystem* ps : engine::FindObjectsOfType<engine::ParticleSystem>()) {
        // SmallGameFrame paused the effects of the counted points. Play takes them out of the
        // pause before Stop ends them.
        ps->Play();
        ps->Stop();
    }
    SFX::Play("Запеклось печенье", 1.0f);
}

void RegisterScene2() {
    engine::RegisterComponent<Scene2_Cake>("Scene2_Cake");
    engine::RegisterComponent<Scene2, GameController>("Scene2", [](engine::FieldTable<Scene2>& t) {
        // These start values come from the scene's data. partsLeft and attempt are then counted
        // down in play, so they hold the remaining amounts and not the settings.
        t.Field("effect", &Scene2::effect)
            .Field("partsLeft", &Scene2::partsLeft)
            .Field("attempt", &Scene2::attempt)
            .Field("timer", &Scene2::timer);
    });
}

}  // namespace game
