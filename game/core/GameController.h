#pragma once
// The base of every story scene's controller: finds the scene's characters, runs the scene's
// script as a routine, offers movement and colour routines, lets the heroine say a line and
// wait for it, and shows the finger hint when the child hesitates.
#include <memory>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "framework/tutorials/FingerTutorial.h"

namespace game {

class PlayerController;

enum class HelperType { Tap = 0, DragNDrop = 1, Wipe = 2 };

class GameController : public engine::Component {
public:
    engine::Ref<engine::Animator> pepa_anim, dragon_anim;
    engine::Ref<PlayerController> pepaController, dragonController;
    engine::Ref<engine::GameObject> goPanel_Animals;
    std::shared_ptr<framework::Zuno_Tutorials::FingerTutorial> finger;
    std::vector<engine::Ref<PlayerController>> list_AllPlayers;
    engine::Enumerator ieHelper;
    engine::RoutineHandle ieHelperHandle;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    virtual engine::Routine MoveBack(engine::Ref<engine::GameObject> _objectToMove);
    virtual engine::Routine MoveToCorrectPlace(engine::Ref<engine::Transform> _from, engine::Ref<engine::Transform> _to);
    virtual engine::Routine Say(std::string _phrase);
    virtual engine::Routine ChangeColor(engine::Ref<engine::GameObject> _go);
    virtual engine::Routine Process();
    virtual void FindCharacters();
    virtual void Check();

    void HelperStart(HelperType _ht, engine::Ref<engine::Transform> _startPos, engine::Vector3 _endPos, float _duration);
    void HelperStart(HelperType _ht, engine::Ref<engine::Transform> _startPos, engine::Ref<engine::Transform> _parent);
    void HelperStop();
    // Ends the hint for good once its task has nothing left to show: stops it and forgets its
    // routine, so a later restart (Wipe) cannot bring a finger back over a finished task.
    void HelperEnd();
    // Moves the tap hint to the next item the child should touch; with none left (null) the
    // hint ends.
    void HelperTapNext(engine::Transform* next);

protected:
    // The script routine started by Start (scenes with their own start replace it).
    virtual void StartScript();

private:
    static engine::Routine IeHelperTap(engine::Ref<GameController> self, engine::Ref<engine::Transform> startPos,
                                       engine::Ref<engine::Transform> parent);
    static engine::Routine IeHelperDragNDrop(engine::Ref<GameController> self, engine::Ref<engine::Transform> startPos,
                                             engine::Vector3 endPos, float duration);
    bool FingerPlays() const;
    void PlayFinger(std::shared_ptr<framework::Zuno_Tutorials::TutorialPrimitiveBase> gesture);
};

}  // namespace game
