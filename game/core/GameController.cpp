/*
 * Finds the scene's characters, starts the scene's script, and supplies routines for speech,
 * movement, fading and a finger hint. Awake fills in the character references that Say relies on,
 * so it has to come before the script. The hint has two parts: ieHelper is the routine that
 * decides when to show, and finger is the gesture on screen. A touch stops only the finger, and
 * the routine brings it back later. HelperStop halts both but keeps the routine for resuming,
 * while HelperEnd forgets both.
 */
#include "game/core/GameController.h"

#include "engine/core/Input.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/render/Render.h"
#include "framework/tutorials/Finger.h"
#include "framework/tutorials/TutorialPrimitives.h"
#include "game/core/DraggablePieces.h"
#include "game/core/Helpers.h"
#include "game/core/PlayerController.h"
#include "game/core/SoundEffectsController.h"

namespace game {

namespace tut = framework::Zuno_Tutorials;
using engine::Routine;

void GameController::Awake() {
    tut::FingerManager::Init();
    FindCharacters();
}

void GameController::Start() {
    StartScript();
}

void GameController::StartScript() {
    StartCoroutine(Process());
}

void GameController::OnDestroy() {
    // Dropping the shared pointer alone would not stop a finger that something else still holds,
    // so it is stopped first.
    if (finger) finger->Stop();
    finger.reset();
}

// A reference stays null when the scene lacks that character, and with duplicates the last one
// found wins. The list takes players of every type and is never cleared here, so a second call
// would add them again.
void GameController::FindCharacters() {
    for (PlayerController* p : engine::FindObjectsOfType<PlayerController>()) {
        if (p->playerType == PlayerType::pepa) {
            pepaController = p;
            pepa_anim = p->GetComponent<engine::Animator>();
        } else if (p->playerType == PlayerType::dragon) {
            dragonController = p;
            dragon_anim = p->GetComponent<engine::Animator>();
        }
        list_AllPlayers.push_back(p);
    }
    // This lookup also sees inactive objects, so a panel that starts hidden is still found.
    goPanel_Animals = Helpers::Find("Panel_Animals");
}

Routine GameController::Process() {
    co_yield engine::WaitForSeconds(1.2f);
}

namespace {
// Each Say owns a generation; a newer one ends the older routine before its own line starts.
engine::Static<long long> g_sayGeneration{0};
}  // namespace

// The phrase is taken by value because the coroutine reads it again after each suspension, when a
// caller's string might be gone.
Routine GameController::Say(std::string phrase) {
    long long mine = ++*g_sayGeneration;
    SoundEffectsController::StopAll();
    // The cut line's number would make the heroine's polling wait on it instead of starting
    // this line.
    if (pepaController) pepaController->soundHash = 0;
    engine::Ref<GameController> self = this;
    // TalkDelayed is polled once a frame until it returns false. The counter is shared by all
    // controllers: if this call holds 5 and another Say raises it to 6, this loop ends at its next
    // check without polling again.
    while (self && *g_sayGeneration == mine && self->pepaController &&
           self->pepaController->TalkDelayed(phrase))
        co_yield nullptr;
}

// Each frame covers a share of the remaining distance, so the motion slows towards the end: at
// 0.02 s a frame the share is 0.08, and a gap of 1 becomes 0.92. Such steps only approach the
// target, hence the 0.05 cut-off; there is no final snap. Distance ignores z, and z is set to 0.
Routine GameController::MoveToCorrectPlace(engine::Ref<engine::Transform> from,
                                           engine::Ref<engine::Transform> to) {
    while (from && to) {
        engine::Vector2 p = from->position(), t = to->position();
        if (engine::Vector2::Distance(p, t) <= 0.05f) break;
        engine::Vector2 n = engine::Vector2::Lerp(p, t, engine::Time::deltaTime() * 4.0f);
        from->SetPosition({n.x, n.y, 0});
        engine::YieldInstruction endOfFrame = engine::WaitForEndOfFrame();
        co_yield endOfFrame;
    }
}

// Does nothing for an object without a Scene8_VaseChild. busyBack stays true for the whole glide,
// and the autoplay skips such pieces; it is cleared only within 0.05 of home.
Routine GameController::MoveBack(engine::Ref<engine::GameObject> obj) {
    if (!obj) co_return;
    engine::Ref<Scene8_VaseChild> piece = obj->GetComponent<Scene8_VaseChild>();
    if (!piece) co_return;
    piece->placed = false;
    piece->busyBack = true;
    if (auto* r = obj->GetComponent<engine::SpriteRenderer>()) r->sortingOrder = piece->defaultSortingOrder;
    while (obj && piece) {
        engine::Vector2 p = obj->transform()->position();
        if (engine::Vector2::Distance(p, piece->defaultPosition) <= 0.05f) {
            piece->busyBack = false;
            co_return;
        }
        engine::Vector2 n =
            engine::Vector2::Lerp(p, piece->defaultPosition, engine::Time::deltaTime() * 5.0f);
        obj->transform()->SetPosition({n.x, n.y, 0});
        engine::YieldInstruction endOfFrame = engine::WaitForEndOfFrame();
        co_yield endOfFrame;
    }
}

// Fades in the partner object, not the one passed in: for "Leaf" it looks up "Leaf_True" and
// raises that sprite's alpha from its current value by one unit a second. Without a partner or a
// sprite on it, nothing happens.
Routine GameController::ChangeColor(engine::Ref<engine::GameObject> go) {
    if (!go) co_return;
    engine::GameObject* partner = engine::GameObject::Find(go->name() + "_True");
    engine::Ref<engine::SpriteRenderer> r =
        partner ? partner->GetComponent<engine::SpriteRenderer>() : nullptr;
    if (!r) co_return;
    float counter = r->color.a;
    while (r && counter < 255.0f) {
        counter = std::min(255.0f, counter + engine::Time::deltaTime());
        r->color.a = std::min(1.0f, counter);
        engine::YieldInstruction endOfFrame = engine::WaitForEndOfFrame();
        co_yield endOfFrame;
    }
}

// ---- hints --------------------------------------------------------------------------

bool GameController::FingerPlays() const {
    return finger && finger->IsPlaying();
}

// Runs on each update of the finger tutorial. It leaves ieHelper running, so the hint returns at
// that routine's next pass if the child hesitates again.
void GameController::Check() {
    bool touched = engine::Input::GetMouseButtonDown(0) || engine::Input::touchCount() > 0;
    if (touched && FingerPlays()) finger->Stop();
}

// Replaces finger but does not call Play; both hint routines do that afterwards. The callback
// holds a Ref instead of a bare this, so an update that comes after the controller is gone does
// nothing.
void GameController::PlayFinger(std::shared_ptr<tut::TutorialPrimitiveBase> gesture) {
    engine::Ref<GameController> self = this;
    finger = std::make_shared<tut::FingerTutorial>(std::move(gesture));
    finger->SetLoops(1000)->OnUpdate([self] {
        if (self) self->Check();
    });
}

// ieHelper is kept on purpose: HelperStart can run it again.
void GameController::HelperStop() {
    if (FingerPlays()) finger->Stop();
    if (ieHelperHandle) StopCoroutine(ieHelperHandle);
}

void GameController::HelperEnd() {
    HelperStop();
    // HelperStop stops only a finger that is playing; this call also covers one that exists but is
    // not playing.
    if (finger) finger->Stop();
    finger.reset();
    ieHelper.reset();
    ieHelperHandle = {};
}

void GameController::HelperTapNext(engine::Transform* next) {
    // With nothing left the hint ends for good: a later restart must not bring the finger back.
    if (next)
        HelperStart(HelperType::Tap, next, engine::Ref<engine::Transform>());
    else
        HelperEnd();
}

// Tap ignores endPos and duration. The old hint is stopped first, so two routines never compete
// for finger.
void GameController::HelperStart(HelperType ht, engine::Ref<engine::Transform> startPos,
                                 engine::Vector3 endPos, float duration) {
    HelperStop();
    if (ht == HelperType::Tap)
        ieHelper = std::make_shared<Routine>(IeHelperTap(this, startPos, nullptr));
    else if (ht == HelperType::DragNDrop)
        ieHelper = std::make_shared<Routine>(IeHelperDragNDrop(this, startPos, endPos, duration));
    // Wipe runs the previous hint routine again, from where it stopped; without one, nothing.
    if (ieHelper) ieHelperHandle = StartCoroutine(ieHelper);
}

// Only Tap builds a new routine here; any other type restarts the stored one, if there is one.
void GameController::HelperStart(HelperType ht, engine::Ref<engine::Transform> startPos,
                                 engine::Ref<engine::Transform> parent) {
    HelperStop();
    if (ht == HelperType::Tap) ieHelper = std::make_shared<Routine>(IeHelperTap(this, startPos, parent));
    if (ieHelper) ieHelperHandle = StartCoroutine(ieHelper);
}

// The finger first appears after 4 s, then the loop looks again every 3 s. For example, shown at 4
// s and stopped by a touch at 5 s, it is rebuilt at 7 s. The hint ends by itself once startPos or
// the controller is gone. Being static, the routine reaches the controller only through self,
// which it tests after each wait.
Routine GameController::IeHelperTap(engine::Ref<GameController> self, engine::Ref<engine::Transform> startPos,
                                    engine::Ref<engine::Transform> parent) {
    co_yield engine::WaitForSeconds(4.0f);
    if (!self) co_return;
    if (self->FingerPlays()) self->finger->Stop();
    while (self && startPos) {
        if (!self->FingerPlays()) {
            std::shared_ptr<tut::Tap> tap;
            if (parent) {
                tap = std::make_shared<tut::Tap>(startPos.get(), false);
                tap->SetParent(parent.get());
            } else {
                tap = std::make_shared<tut::Tap>(startPos.get(), true);
            }
            tap->SetLoops(-1);
            self->PlayFinger(tap);
        }
        if (self->finger) self->finger->Play();
        co_yield engine::WaitForSeconds(3.0f);
    }
}

// Keeps the same timing as IeHelperTap: 4 s before the first showing, then a check every 3 s.
Routine GameController::IeHelperDragNDrop(engine::Ref<GameController> self,
                                          engine::Ref<engine::Transform> startPos, engine::Vector3 endPos,
                                          float duration) {
    co_yield engine::WaitForSeconds(4.0f);
    if (!self) co_return;
    if (self->FingerPlays()) self->finger->Stop();
    while (self && startPos) {
        if (!self->FingerPlays()) {
            // Read anew for each gesture, so the finger starts from where the piece is now, not
            // where it was when the hint began.
            engine::Vector3 from = startPos->position();
            auto drag =
                std::make_shared<tut::DragNDrop>(from, engine::Vector3(endPos.x, endPos.y, 0), duration);
            drag->SetLoops(-1, tut::LoopType::Restart);
            self->PlayFinger(drag);
            self->finger->Play();
        }
        co_yield engine::WaitForSeconds(3.0f);
    }
}

void RegisterGameController() {
    engine::RegisterComponent<GameController>("GameController");
}

}  // namespace game
