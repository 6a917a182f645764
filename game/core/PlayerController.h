#pragma once
// The characters of a story scene: walking to named points (growing or shrinking on the way),
// turning, speaking through the voice queue or the dialogue queue, and animation flags on the
// state-machine animator of the same object. Animator parameters: "Walk", "IdleTalking" and
// "sit" (bools), "Magic" (trigger), "fandomOffset" (float).
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/core/PlayerTypes.h"
#include "game/core/Talker.h"

namespace game {

class PlayerController : public engine::Component {
public:
    static constexpr float walkSpeed = 4.5f;  // world units per second
    static constexpr const char* cleanSmokeName = "CleanSmoke";

    struct WalkQueue {
        engine::Vector2 targetPosition;
        std::string pointName;
    };

    PlayerType playerType = PlayerType::pepa;
    engine::Vector3 defaultPlayerSize{1, 1, 1};
    std::vector<WalkQueue> list_WalkQueue;
    engine::Ref<engine::Animator> animPlayer;
    std::vector<std::string> list_TalkQueue;
    bool amITalkingSomethingNow = false;
    int wayHash = 0;
    bool walkNow = false;
    engine::Vector2 targetPosition;
    engine::Vector2 targetPlayerSize{1, 1};
    float distanseForScale = 0;
    int soundHash = 0;
    std::string lastPhrase;

    // To the position of the active object named `_pointName`, back to the default size.
    void Walk(const std::string& _pointName);
    // There, changing size towards defaultPlayerSize × _targetScale on the way.
    void Walk(const std::string& _pointName, float _targetScale);
    void Walk(engine::Vector2 _targetPos);
    void WalkAddQueue(const std::string& _pointName);
    void WalkStop(WalkDirection _direction);
    bool WalkCheck() const { return walkNow; }
    void AutoSetDirection(engine::Vector2 _targetPosition);
    // Facing right (0°) or left (180° about the vertical axis).
    bool FacingRight() const;

    bool CheckAnim(const std::string& _animNameCompare) const;
    // Speaks through the voice queue; true while the line still plays (poll once a frame).
    bool TalkDelayed(const std::string& _clipName);
    void TalkQueue(const std::string& _clipName, bool _checkIsPhraseUsed);
    void TalkQueue(const std::vector<std::string>& _clipNames, bool _checkIsPhraseUsed);
    void SetMagic();
    void SetSit(bool _sit);
    void SetDirtSmoke(bool _enable);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void StartWalk(engine::Vector2 target, engine::Vector2 size);
    void SetBool(const char* name, bool v);
    void OnTalkStarted(Talker::TalkParams tp);
    void OnTalkFinished(Talker::TalkParams tp);
    engine::Routine RandomSpeed();
};

class SmallPlayersController : public engine::Component {
public:
    CharacterType CurrentCharacterType = CharacterType::Crab;
    int posNumber = 0;

    void Start() override;
    void Update() override;
    // The reaction to a tap on this character.
    void React();
};

}  // namespace game
