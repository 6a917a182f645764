/*
 * Drives a panel's opening and closing through ShowPannel, which taps, the back key, the toggle
 * methods and the ordered views all end up calling. It records the new state, joins or leaves the
 * back-key stack, then either switches at once or starts a scaling coroutine. What has to happen
 * at the end of an animation waits in pendingComplete_, so that CompleteAnimation can run it early
 * when the panel is disabled or destroyed. A non-empty pendingComplete_ is also what marks the
 * panel as animating.
 */
#include "framework/ui/DialoguePanel.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "framework/core/Routines.h"
#include "framework/ui/BackKey.h"

namespace framework {

using Handler = engine::Event<engine::ui::PointerEventData*>::Handler;

void DialoguePanel::Awake() {
    if (!blocker) return;
    blocker_handler = blocker->GetComponent<PointerClickHandler>();
    // The tap handler is added on demand, so the blocker object needs no setup in the scene.
    if (!blocker_handler) blocker_handler = blocker->AddComponent<PointerClickHandler>();
}

void DialoguePanel::Start() {
    // Panels start closed whatever state the scene left them in, and OnVisibleChanged reports
    // false once at the start.
    ShowPannel(false, false);
}

void DialoguePanel::OnEnable() {
    if (blocker_handler) blocker_handler->click += Handler::Bind(this, &DialoguePanel::BlockerClick);
}

void DialoguePanel::OnDisable() {
    // An unfinished closing is carried through here, so the body and the blocker do not stay
    // active when the panel is enabled again.
    CompleteAnimation();
    if (blocker_handler) blocker_handler->click -= Handler::Bind(this, &DialoguePanel::BlockerClick);
    DestroyLink();
    BackKey::Remove(this);
}

void DialoguePanel::OnDestroy() {
    CompleteAnimation();
    BackKey::Remove(this);
}

void DialoguePanel::BlockerClick(engine::ui::PointerEventData*) {
    if (engine::Time::unscaledTimeAsDouble() > timeAllowBlocker) OnBlockerClick();
}

void DialoguePanel::OnBlockerClick() {
    ShowPannel(false, true);
}

void DialoguePanel::TogglePannel() {
    ShowPannel(!pannelVisible, true);
}
void DialoguePanel::OpenSettingsPannel() {
    ShowPannel(!pannelVisible, true);
}

// Background taps are held off even without a tween. With a 0.2 s animation asked for at 10.0 s
// and a frame of 0.016 s, they count only after 10.216 s.
void DialoguePanel::ShowPannel(bool param, bool use_tween) {
    pannelVisible = param;
    // Taps on the background while the panel animates are not a choice to close it.
    timeAllowBlocker =
        engine::Time::unscaledTimeAsDouble() + anim_duration + engine::Time::unscaledDeltaTime();
    // The earlier animation is dropped, not completed. Its stored end has to go too: otherwise
    // reopening during a close could still deactivate the panel.
    if (showRoutine) StopCoroutine(showRoutine);
    showRoutine = {};
    pendingComplete_ = nullptr;
    if (param)
        BackKey::Push(this, [this] { OnBackKey(); });
    else
        BackKey::Remove(this);
    if (!use_tween) {
        NoTweenAction(param);
        return;
    }
    if (param) {
        // Opening activates the objects before scaling so that the growth is visible; closing
        // deactivates them only once the scale has reached zero.
        CreateLink();
        ActivatePanelObjects(true);
        TweenAnimation(true, nullptr);
    } else {
        engine::Ref<DialoguePanel> self = this;
        TweenAnimation(false, [self] {
            if (self) self->DeactivateView();
        });
    }
}

void DialoguePanel::TweenAnimation(bool show, std::function<void()> complete) {
    const float target = show ? 1.0f : 0.0f;
    // A panel going away cannot animate: what the animation would end with happens now.
    if (!pannel || anim_duration <= 0 || IsDestroyPending() || gameObject()->IsDestroyPending() ||
        !isActiveAndEnabled()) {
        SetScale(target);
        if (complete) complete();
        return;
    }
    engine::Ref<DialoguePanel> self = this;
    // The end sets the exact target scale itself, so finishing early leaves the same result as
    // playing to the last frame.
    pendingComplete_ = [self, target, complete = std::move(complete)] {
        if (self) self->SetScale(target);
        if (complete) complete();
    };
    // Starts from the current scale, so a panel closed while half open shrinks from 0.5 without a
    // jump.
    DoSmoothInstruction anim(pannel->localScale(), {target, target, target}, anim_duration,
                             [self](engine::Vector3 v) {
                                 if (self && self->pannel) self->pannel->SetLocalScale(v);
                             });
    anim.SetUnscaleTime(true).OnComplete([self] {
        if (self) self->CompleteAnimation();
    });
    showRoutine = StartCoroutine(std::move(anim));
}

void DialoguePanel::CompleteAnimation() {
    if (!pendingComplete_) return;
    // Moved out and cleared before it runs, because the call may show the panel again and store a
    // new end. The explicit null matters: a moved-from std::function is not guaranteed to be
    // empty.
    auto complete = std::move(pendingComplete_);
    pendingComplete_ = nullptr;
    if (showRoutine) StopCoroutine(showRoutine);
    showRoutine = {};
    complete();
}

void DialoguePanel::NoTweenAction(bool show) {
    SetScale(show ? 1.0f : 0.0f);
    if (show) {
        CreateLink();
        ActivatePanelObjects(true);
    } else {
        DestroyLink();
        ActivatePanelObjects(false);
    }
}

void DialoguePanel::SetScale(float s) {
    if (pannel) pannel->SetLocalScale({s, s, s});
}

void DialoguePanel::ActivatePanelObjects(bool param) {
    if (pannel) pannel->gameObject()->SetActive(param);
    if (blocker) blocker->SetActive(param);
    OnVisibleChanged.Invoke(param);
}

void DialoguePanel::ActivateView() {
    CreateLink();
    ActivatePanelObjects(true);
}

void DialoguePanel::DeactivateView() {
    DestroyLink();
    ActivatePanelObjects(false);
}

void DialoguePanel::CreateLink() {
    // Only panels with contains_external_links take part in the ordering, so the others are not
    // closed or hidden by a covering view.
    if (contains_external_links) OrderedViewsManager::AddView(this, order_of_view);
}

void DialoguePanel::DestroyLink() {
    if (contains_external_links) OrderedViewsManager::RemoveView(this);
}

void DialoguePanel::OnVisibilityChanged(bool visible) {
    if (!disable_on_overlap_view) {
        // Covered: hidden and shown again, still open.
        ActivatePanelObjects(visible);
        return;
    }
    // Being uncovered does not reopen a panel that was closed this way.
    if (!visible && pannelVisible) ShowPannel(false, true);
}

void RegisterDialoguePanel() {
    engine::RegisterComponent<DialoguePanel>("DialoguePanel", [](auto& t) {
        using T = DialoguePanel;
        t.Field("OnVisibleChanged", &T::OnVisibleChanged)
            .Field("pannel", &T::pannel)
            .Field("blocker", &T::blocker)
            .Field("anim_duration", &T::anim_duration)
            .Field("contains_external_links", &T::contains_external_links)
            .Field("disable_on_overlap_view", &T::disable_on_overlap_view)
            .Field("order_of_view", &T::order_of_view)
            .Method("TogglePannel", &T::TogglePannel)
            .Method("OpenSettingsPannel", &T::OpenSettingsPannel);
    });
    engine::RegisterComponent<SettingsPanel, DialoguePanel>("SettingsPanel");
}

}  // namespace framework
