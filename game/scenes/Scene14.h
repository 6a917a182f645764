#pragma once
// The washing line: every hanger carries one sock of a pair, the missing partners drop in one
// at a time, and the child puts each on the hanger that holds its twin (dragged at 5+, by a
// tap on the hanger at 2+). Right and wrong answers get a remark and a small burst, and the
// twin pulses as a hint.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/core/GameController.h"

namespace game {

enum class HangerState { empty = 0, sock_1 = 1, socks_2 = 2 };
enum class SockState { none = 0, hanging = 1 };

class Scene14_Sock : public engine::Component {
public:
    SockState currentSockState = SockState::none;
    int pairNumber = 0;
    bool primary = false;  // starts on a hanger
    engine::Ref<Scene14_Sock> sockPair;
    engine::Vector2 defaultPosition;  // where it glides back to; taken at creation and at each grab
    bool busyMoveBack = false;

    void Awake() override;
};

class Scene14_Hanger : public engine::Component {
public:
    static constexpr float glide = 4.0f;      // fraction of the way per second
    static constexpr float arrivedAt = 0.1f;  // units

    HangerState currentHangerState = HangerState::empty;
    engine::Ref<Scene14_Sock> sockAlreadyHanging;
    engine::Ref<engine::Transform> sockPlace1, sockPlace2, effectTransfom;
    bool sockPlace_1Busy = false;

    void Awake() override;
    // Hangs the sock at once on the first place (the second when the first is taken).
    void DoHangFast(Scene14_Sock* sock);
    // The sock glides to the first place, or to the second when the first is taken.
    void DoHang(Scene14_Sock* sock);
    engine::Routine Hang(engine::Ref<Scene14_Sock> sock, engine::Ref<engine::Transform> place);
};

class Scene14 : public GameController {
public:
    struct SockPairs {
        engine::Ref<Scene14_Sock> sock1;  // the primary
        engine::Ref<Scene14_Sock> sock2;  // its partner
        engine::Ref<Scene14_Hanger> currentHanger;
    };
    static constexpr float burstLife = 3.0f;
    static constexpr float winLife = 5.0f;
    static constexpr float pulseEvery = 5.0f;
    static constexpr float dropSeconds = 0.95f;
    static constexpr float follow = 5.0f;  // fraction of the way per second

    std::vector<SockPairs> list_SockPairs;
    int socksLeft = 0;  // the socks at creation; the pairs still to complete once started
    SockPairs droppedSock;
    bool game = false;
    bool pressed = false;
    engine::Ref<engine::Transform> hit;
    engine::Ref<Scene14_Sock> hit_Sock;
    float helperTimer = 0;
    engine::Vector3 goodPosition{2.78f, -2.21f, 0};  // (0, 0, 0): where the drop animation ends
    engine::Ref<engine::GameObject> effectGood, effectBad, winEffect;
    bool controlSwipe = true;

    void Awake() override;
    void Update() override;
    engine::Routine Process() override;
    engine::Routine MoveBack(engine::Ref<engine::GameObject> _objectToMove) override;

    // Lays the scene out: each pair's primary sock hangs on its hanger.
    void EasySceneBuilder();
    engine::Routine DropNewSock();
    engine::Routine DoHelp();
    // The hanging rule for the sock and the hanger hit; true when the sock was accepted.
    bool TryHang(Scene14_Sock* sock, Scene14_Hanger* hanger);
    void GameHard();
    void GameEasy();
    static std::vector<std::string> SpokenLines();

protected:
    void StartScript() override;

private:
    static engine::Routine Script(engine::Ref<Scene14> self);
    static engine::Routine Drop(engine::Ref<Scene14> self);
    static engine::Routine Help(engine::Ref<Scene14> self);
    static engine::Routine Back(engine::Ref<Scene14_Sock> sock);
};

}  // namespace game
