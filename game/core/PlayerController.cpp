/*
 * Moves, turns and voices a scene character, and lets small characters react to taps. The Walk
 * overloads and WalkAddQueue only store targets; Update does the moving, one step a frame while
 * walkNow is set, and takes the next queued point on arrival. Speech sent through TalkQueue is
 * remembered in list_TalkQueue, and the Talker's start and finish events are matched against it to
 * switch the talking animation. TalkDelayed is a separate route that the caller polls.
 * SmallPlayersController uses the walking part for the crab.
 */
#include "game/core/PlayerController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Render.h"
#include "game/core/Helpers.h"
#include "game/core/SoundEffectsController.h"

namespace game {

using engine::Mathf;
using engine::Vector2;
using engine::Vector3;

namespace {
// Looks the point up and logs a failure under the calling method's name, passed in `what`. Callers
// do nothing on null, so a wrong name leaves a walk in progress untouched.
engine::GameObject* ActivePoint(const std::string& name, const char* what) {
    engine::GameObject* g = engine::GameObject::Find(name);
    if (!g)
        engine::Debug::LogError(std::string("PlayerController.") + what + ": no active object named \"" +
                                name + "\"");
    return g;
}
}  // namespace

// ---- creation and talking events ---------------------------------------------------------------

void PlayerController::Awake() {
    // The scale at this moment is the base for all later walks: unscaled ones return to it and
    // scaled ones multiply it.
    defaultPlayerSize = transform()->localScale();
    targetPlayerSize = {defaultPlayerSize.x, defaultPlayerSize.y};
    animPlayer = GetComponent<engine::Animator>();
    if (playerType == PlayerType::other) {
        if (animPlayer) animPlayer->speed = engine::Random::Range(0.6f, 1.5f);
        StartCoroutine(RandomSpeed());
    }
    if (animPlayer) animPlayer->SetFloat("fandomOffset", engine::Random::Range(0.0f, 1.0f));
}

engine::Routine PlayerController::RandomSpeed() {
    // The loop has no exit of its own. The animator is checked again on each pass because it is
    // optional.
    while (true) {
        if (animPlayer) animPlayer->speed = engine::Random::Range(0.6f, 1.5f);
        co_yield engine::WaitForSeconds(static_cast<float>(engine::Random::Range(3, 6)));
    }
}

void PlayerController::OnEnable() {
    Talker::OnTalkStarted() += Talker::TalkEvent::Bind(this, &PlayerController::OnTalkStarted);
    Talker::OnTalkFinished() += Talker::TalkEvent::Bind(this, &PlayerController::OnTalkFinished);
}

void PlayerController::OnDisable() {
    // The bindings are built anew, so they must name the same object and methods as in OnEnable
    // for the removal to find them.
    Talker::OnTalkStarted() -= Talker::TalkEvent::Bind(this, &PlayerController::OnTalkStarted);
    Talker::OnTalkFinished() -= Talker::TalkEvent::Bind(this, &PlayerController::OnTalkFinished);
}

void PlayerController::OnTalkStarted(Talker::TalkParams tp) {
    // The event reaches every enabled controller, so the name decides whose line it is; a
    // controller that did not queue it stays still.
    if (std::find(list_TalkQueue.begin(), list_TalkQueue.end(), tp.targetName) == list_TalkQueue.end())
        return;
    amITalkingSomethingNow = true;
    SetBool("IdleTalking", true);
}

void PlayerController::OnTalkFinished(Talker::TalkParams tp) {
    auto it = std::find(list_TalkQueue.begin(), list_TalkQueue.end(), tp.targetName);
    if (it == list_TalkQueue.end()) return;
    amITalkingSomethingNow = false;
    SetBool("IdleTalking", false);
    // One entry goes per finished line, so a line queued twice stays pending for its second turn.
    list_TalkQueue.erase(it);
}

void PlayerController::SetBool(const char* name, bool v) {
    if (animPlayer) animPlayer->SetBool(name, v);
}

// ---- walking ------------------------------------------------------------------------------

void PlayerController::StartWalk(Vector2 target, Vector2 size) {
    // Shared start of the Walk overloads. The old queue is dropped, so WalkAddQueue must follow
    // Walk, not precede it. distanseForScale stays as it was: an unscaled walk resizes at the rate
    // of the last scaled one, or at once if there was none.
    targetPlayerSize = size;
    targetPosition = target;
    AutoSetDirection(target);
    list_WalkQueue.clear();
    walkNow = true;
}

void PlayerController::Walk(const std::string& _pointName) {
    if (engine::GameObject* p = ActivePoint(_pointName, "Walk"))
        StartWalk(p->transform()->position(), {defaultPlayerSize.x, defaultPlayerSize.y});
}

void PlayerController::Walk(const std::string& _pointName, float _targetScale) {
    engine::GameObject* p = ActivePoint(_pointName, "Walk");
    if (!p) return;
    Vector2 target = p->transform()->position();
    StartWalk(target, {defaultPlayerSize.x * _targetScale, defaultPlayerSize.y * _targetScale});
    // Measured before the first step, while the character still stands at its start. At distance 9
    // the walk takes 9 / 4.5 = 2 s, and the size may change by 2 / 9, about 0.22, in that time.
    distanseForScale = Vector2::Distance(transform()->position(), target);
}

void PlayerController::Walk(Vector2 _targetPos) {
    StartWalk(_targetPos, {defaultPlayerSize.x, defaultPlayerSize.y});
}

void PlayerController::WalkAddQueue(const std::string& _pointName) {
    if (engine::GameObject* p = ActivePoint(_pointName, "WalkAddQueue"))
        list_WalkQueue.push_back({p->transform()->position(), _pointName});
}

void PlayerController::Update() {
    if (!walkNow) return;
    SetBool("Walk", true);
    engine::Transform* t = transform();
    const float dt = engine::Time::deltaTime();
    // Scaling the step by the frame time keeps the speed independent of the frame rate: at 0.02 s
    // a step is 4.5 × 0.02 = 0.09 units. The exact arrival test below needs MoveTowards to return
    // the target itself once it is within one step.
    Vector2 next = Vector2::MoveTowards(t->position(), targetPosition, walkSpeed * dt);
    t->SetPosition({next.x, next.y, 0});
    // A scaling walk changes the size (x and y taken together, like the position) by at most
    // 1 / distanseForScale per second; without a length to spread it over (0, or not a
    // number) the size takes its target at once.
    Vector3 s = t->localScale();
    if (distanseForScale > 0 && std::isfinite(distanseForScale)) {
        Vector2 size = Vector2::MoveTowards({s.x, s.y}, targetPlayerSize, dt / distanseForScale);
        s.x = size.x;
        s.y = size.y;
    } else {
        s.x = targetPlayerSize.x;
        s.y = targetPlayerSize.y;
    }
    t->SetLocalScale(s);
    // Arrival is the step written onto the target (a parent's matrix may round the read-back).
    if (next.x != targetPosition.x || next.y != targetPosition.y) return;
    if (list_WalkQueue.empty()) {
        walkNow = false;
        SetBool("Walk", false);
        return;
    }
    // The next leg keeps the size target and the scaling rate of the walk that began the chain.
    // The entry is read before the erase, which destroys it.
    targetPosition = list_WalkQueue.front().targetPosition;
    AutoSetDirection(targetPosition);
    list_WalkQueue.erase(list_WalkQueue.begin());
}

bool PlayerController::FacingRight() const {
    // DeltaAngle folds full turns, so 360° counts as 0°, and the tolerance absorbs rounding in the
    // angle read back.
    return std::fabs(Mathf::DeltaAngle(transform()->localEulerAngles().y, 0)) < 1e-3f;
}

namespace {
void Face(engine::Transform* t, float y) {
    Vector3 e = t->localEulerAngles();
    t->SetLocalEulerAngles({e.x, y, e.z});
}
}  // namespace

void PlayerController::AutoSetDirection(Vector2 _targetPosition) {
    // A target with the same x, such as one straight above, turns the character left, since only a
    // greater x means right.
    Face(transform(), _targetPosition.x > transform()->position().x ? 0.0f : 180.0f);
}

void PlayerController::WalkStop(WalkDirection _direction) {
    switch (_direction) {
        case WalkDirection::inverse:
            Face(transform(), FacingRight() ? 180.0f : 0.0f);
            break;
        case WalkDirection::right:
            Face(transform(), 0);
            break;
        case WalkDirection::left:
            Face(transform(), 180);
            break;
        case WalkDirection::none:
            break;
    }
    // Queued points are not followed after this; they stay in the list until the next StartWalk
    // clears it.
    walkNow = false;
}

// ---- talking and flags ------------------------------------------------------------------------

bool PlayerController::CheckAnim(const std::string& _animNameCompare) const {
    return animPlayer && animPlayer->GetCurrentAnimatorStateInfo(0).IsName(_animNameCompare);
}

bool PlayerController::TalkDelayed(const std::string& _clipName) {
    // A soundHash of 0 means no line is under way. While one is, later calls only poll it and
    // ignore _clipName.
    if (soundHash == 0) soundHash = SoundEffectsController::Play_By_Name_Delayed(_clipName);
    if (SoundEffectsController::IsThisClipEnded(soundHash)) {
        SetBool("IdleTalking", true);
        return true;
    }
    SetBool("IdleTalking", false);
    // Clearing the hash makes the next call start a line again, so the caller must stop polling
    // after the first false.
    soundHash = 0;
    return false;
}

void PlayerController::TalkQueue(const std::string& _clipName, bool _checkIsPhraseUsed) {
    Talker* talker = Talker::instance->get();
    if (!talker) {
        engine::Debug::LogError("PlayerController.TalkQueue: the scene has no Talker; \"" + _clipName +
                                "\" is not said");
        return;
    }
    // A refused repeat is never started nor finished, so it must not stay pending here.
    if (_checkIsPhraseUsed && talker->WasUsed(_clipName)) return;
    // Stored before the Talker is told, so that a start event raised inside that call already
    // finds the name.
    list_TalkQueue.push_back(_clipName);
    talker->TalkQueue(_clipName, _checkIsPhraseUsed);
}

void PlayerController::TalkQueue(const std::vector<std::string>& _clipNames, bool _checkIsPhraseUsed) {
    if (_clipNames.empty()) return;
    std::vector<std::string> shuffled = Extensions::Shuffle(_clipNames);
    std::string choice = shuffled.front();
    // Avoids saying the same phrase twice running: with "a" said last and a shuffled order of "a",
    // "b", the choice is "b". A list of one phrase has to repeat it.
    if (choice == lastPhrase && shuffled.size() > 1) choice = shuffled[1];
    lastPhrase = choice;
    TalkQueue(choice, _checkIsPhraseUsed);
}

void PlayerController::SetMagic() {
    if (animPlayer) animPlayer->SetTrigger("Magic");
}

void PlayerController::SetSit(bool _sit) {
    SetBool("sit", _sit);
}

void PlayerController::SetDirtSmoke(bool _enable) {
    engine::GameObject* smoke = nullptr;
    gameObject()->Walk(true, [&](const engine::GameObject* g) {
        // The character itself is passed over, so it cannot switch itself off if it bears the same
        // name. The callback returns true only until a match is held.
        if (g != gameObject() && g->name() == cleanSmokeName) smoke = const_cast<engine::GameObject*>(g);
        return smoke == nullptr;
    });
    if (smoke) smoke->SetActive(_enable);
}

// ---- small characters ----------------------------------------------------------------------

void SmallPlayersController::Start() {
    // The object takes the name of its type, so lookups by name must use that one once Start has
    // run.
    for (auto& [type, name] : kCharacterTypeNames)
        if (type == CurrentCharacterType) gameObject()->SetName(std::string(name));
}

void SmallPlayersController::Update() {
    if (!engine::Input::GetMouseButtonDown(0)) return;
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    Vector3 screen = engine::Input::mousePosition();
    Vector3 world = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
    engine::RaycastHit2D hit = engine::Physics2D::Raycast({world.x, world.y}, Vector2::zero());
    // Each small character answers only a tap on itself, so one tap makes one reaction.
    if (hit && hit.collider->gameObject() == gameObject()) React();
}

void SmallPlayersController::React() {
    switch (CurrentCharacterType) {
        case CharacterType::Crab:
            // Alternates between points 2 and 1. From the default 0 the first tap leads to
            // CrabWalkPos2, the second to CrabWalkPos1.
            posNumber = posNumber == 2 ? 1 : 2;
            if (auto* pc = GetComponent<PlayerController>()) {
                pc->WalkStop(WalkDirection::none);
                pc->Walk("CrabWalkPos" + std::to_string(posNumber));
            }
            break;
        case CharacterType::WhiteBird:
            break;
        default:
            if (auto* anim = GetComponent<engine::Animator>()) anim->Play("OnClick");
            break;
    }
}

void RegisterPlayerController() {
    engine::RegisterComponent<PlayerController>("PlayerController",
                                                [](engine::FieldTable<PlayerController>& t) {
                                                    t.Field("playerType", &PlayerController::playerType);
                                                });
    engine::RegisterComponent<SmallPlayersController>(
        "SmallPlayersController", [](engine::FieldTable<SmallPlayersController>& t) {
            t.Field("CurrentCharacterType", &SmallPlayersController::CurrentCharacterType)
                .Field("posNumber", &SmallPlayersController::posNumber);
        });
}

}  // namespace game
