#pragma once
// The map: sixteen locations joined by a dotted path. Completed locations are open; the next
// one is unlocked with its path drawn dot by dot, a pop-up, a tapping finger, and it opens by
// itself a few seconds later if the child does nothing.
#include <memory>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Delegate.h"
#include "framework/core/SafeEvent.h"
#include "framework/tutorials/FingerTutorial.h"
#include "game/core/Scenes.h"

namespace game {

// One dot of a path and its small sparkle.
struct Way {
    engine::Ref<engine::GameObject> point;
    engine::Ref<engine::GameObject> effect;
};

class MapObjects : public engine::Component {
public:
    using AutoStart = engine::Delegate<void(MapObjects*)>;
    static framework::SafeEvent<MapObjects*>& OnAutoStart();

    Scenes curScene = Scenes::Scene1;
    std::string curName;
    bool isUnlocked = false;
    bool isNext = false;
    bool isCompleted = false;
    int curLevelNumber = 0;
    std::vector<Way> mas_way;
    engine::Ref<engine::GameObject> opened, closed;
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::GameObject> effect;
    std::shared_ptr<framework::Zuno_Tutorials::FingerTutorial> finger;

    void Awake() override;
    void OnDestroy() override;
    void Open();
    void Close();
    void DisableSmallEffect();
    void Zoom();
    void ZoomOnce();
    void SetMeNext(bool v) { isNext = v; }
    void SetMeUnlocked(bool v) { isUnlocked = v; }
    engine::Routine IeWayToMe(float _delay);
    engine::Routine IeAutoStart();
    virtual void Check();

private:
    static engine::Routine WayToMe(engine::Ref<MapObjects> self, float delay);
    static engine::Routine AutoStartRoutine(engine::Ref<MapObjects> self);
    static inline engine::Static<framework::SafeEvent<MapObjects*>> autoStart_;
};

class MapController : public engine::Component {
public:
    std::vector<engine::Ref<MapObjects>> list_MapItemsQueue;
    bool isNeedUnlock = false;
    std::string newLevelName;
    engine::RoutineHandle ieWay;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void LoadLevel(Scenes _level);
    void DoWay();
    engine::Routine ZoomAll();

private:
    void OnAutoStartLevel(MapObjects* mo);
    static engine::Routine IeWay(engine::Ref<MapController> self);
    static engine::Routine StartWay(engine::Ref<MapController> self);
};

// Developer shortcut kept across loads: R marks the scene being played completed and goes to
// the map.
class TestMap : public engine::Component {
public:
    void Awake() override;
    void Update() override;
};

}  // namespace game
