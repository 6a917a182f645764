#pragma once
// The animals panel: the row of animal pictures from which the child picks the animal the
// heroine turns into. It slides its items in one by one in a random order, shows a tapping
// finger on the right animal after a while and slides the items out again; the scene script
// tests the choice itself. The items are children of the panel's body "Panel_AnimalsObj",
// which is hidden while the panel is closed.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Statics.h"
#include "framework/tutorials/FingerTutorial.h"
#include "game/core/InputManager.h"

namespace game {

// One animal picture (its object's name is the animal's name) with a collider and an animator
// (bool "Show", trigger "Pressed").
class Panel_AnimalsItem : public engine::Component {
public:
    engine::Ref<engine::Animator> anim;

    void ShowHide(bool show);

    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    bool UnderPointer() const;
    OncePerFrame pressFrame_;
    bool pressedOnMe_ = false;  // the touch that is down began on this item
};

class Panel_Animals : public engine::Component {
public:
    static constexpr float hintDelay = 6.0f;
    static constexpr float itemInterval = 0.1f;

    // The panel created last.
    static inline engine::Static<engine::Ref<Panel_Animals>> instance;

    std::vector<engine::Ref<Panel_AnimalsItem>> list_Panel_AnimalsItem;
    engine::Ref<engine::GameObject> Panel_AnimalsObj;
    std::shared_ptr<framework::Zuno_Tutorials::FingerTutorial> finger;
    engine::RoutineHandle ieHelper;

    // Opens (with the hint on `targetName`) or closes the panel; closing stops the hint at once.
    void ShowHide(bool show, std::string targetName);
    engine::Routine Show(bool show, std::string targetName);
    void SetHelper(std::string targetName);
    engine::Routine IeHelper(std::string targetName);
    // The hint's update callback: a touch hides or shows the finger and completes its tap.
    void Check();
    // The hint routine runs or the finger shows.
    bool HintActive() const;

    void Awake() override;
    void OnDestroy() override;

private:
    void StopHint();
    static engine::Routine ShowItems(engine::Ref<Panel_Animals> self, bool show, std::string targetName);
    static engine::Routine Helper(engine::Ref<Panel_Animals> self, std::string targetName);
    engine::RoutineHandle show_;
};

}  // namespace game
