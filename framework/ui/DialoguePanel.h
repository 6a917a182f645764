#pragma once
// A scene panel that opens by scaling its body up from nothing, closes by scaling it down,
// and closes when the dim background behind it is tapped (not while it animates). All timing
// is unscaled, so panels work while the game is paused. An open panel is on the back-key
// stack; covered by a higher ordered view it closes, or only hides.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/PersistentEvent.h"
#include "engine/core/Routine.h"
#include "framework/ui/ClickBases.h"
#include "framework/ui/OrderedViews.h"

namespace framework {

class DialoguePanel : public engine::Component, public IOrderedView {
public:
    engine::PersistentEvent<bool> OnVisibleChanged;
    engine::Ref<engine::Transform> pannel;
    engine::Ref<engine::GameObject> blocker;
    float anim_duration = 0.2f;
    bool contains_external_links = false;
    bool disable_on_overlap_view = true;
    int order_of_view = 0;
    bool pannelVisible = false;
    engine::Ref<PointerClickHandler> blocker_handler;
    double timeAllowBlocker = 0;
    engine::RoutineHandle showRoutine;

    bool isVisible() const { return pannelVisible; }
    // Animating open or closed.
    bool isAnimating() const { return static_cast<bool>(pendingComplete_); }

    void OnVisibilityChanged(bool visible) override;
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    virtual void OnBlockerClick();
    virtual void ShowPannel(bool param, bool use_tween);
    virtual void TweenAnimation(bool show, std::function<void()> complete);
    virtual void NoTweenAction(bool show);
    virtual void ActivatePanelObjects(bool param);
    // What the back key does while the panel is open.
    virtual void OnBackKey() { ShowPannel(false, true); }

    void BlockerClick(engine::ui::PointerEventData* data);
    void TogglePannel();
    void OpenSettingsPannel();
    void ActivateView();
    void DeactivateView();
    void CreateLink();
    void DestroyLink();

private:
    void SetScale(float s);
    // Ends a running animation at once, as if it had finished.
    void CompleteAnimation();
    std::function<void()> pendingComplete_;
};

class SettingsPanel : public DialoguePanel {
public:
    engine::PersistentEvent<bool>& OnSettingsShown() { return OnVisibleChanged; }
};

}  // namespace framework
