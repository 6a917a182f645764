/*
 * Turns taps and toggle changes into virtual calls or events that other code can hook into. The
 * bases find their Selectable, Button or Toggle on their own object in Awake, so a subclass that
 * overrides Awake has to call the base version. The canvas blocker's two events are static, shared
 * by all blockers.
 */
#include "framework/ui/ClickBases.h"

#include "engine/anim/Animator.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Ui.h"

namespace framework {

void PointerClickBase::Awake() {
    selectable = GetComponent<engine::ui::Selectable>();
}

void PointerClickBase::OnPointerClick(engine::ui::PointerEventData& e) {
    // With no Selectable on the object there is nothing to disable it, so the tap goes through.
    if (!selectable || selectable->interactable) Click(e);
}

SafeEvent<bool>& CanvasBlocker::OnCanvasLocked() {
    return *locked_;
}
SafeEvent<>& CanvasBlocker::OnClick() {
    return *click_;
}

void RectTransformUtils::CenterPivot(engine::RectTransform* rt) {
    if (!rt) return;
    engine::Vector2 old = rt->pivot();
    engine::Vector2 next{0.5f, 0.5f};
    engine::Vector3 s = rt->localScale();
    engine::Vector2 size = rt->sizeDelta();
    // The position moves by as much as the pivot does: from pivot (0, 0) on a 200 by 100 element
    // at scale 1, the shift is (100, 50).
    engine::Vector2 shift{(next.x - old.x) * size.x * s.x, (next.y - old.y) * size.y * s.y};
    rt->SetPivot(next);
    rt->SetAnchoredPosition(rt->anchoredPosition() + shift);
}

// Multiplies per component: {2, 3} and {4, 5} give {8, 15}, and an empty list gives {1, 1}.
engine::Vector2 RectTransformUtils::MultiplyV2(const std::vector<engine::Vector2>& items) {
    engine::Vector2 r{1, 1};
    for (auto& v : items)
        r = engine::Vector2::Scale(r, v);
    return r;
}

static void UnscaledAnimator(engine::Component* c) {
    if (auto* a = c->GetComponent<engine::Animator>())
        a->updateMode = engine::AnimatorUpdateMode::UnscaledTime;
}

void ButtonClickHandler::Awake() {
    rectTransform = gameObject()->rectTransform();
    button = GetComponent<engine::ui::Button>();
    if (button)
        button->onClick.AddListener(
            engine::PersistentEvent<>::Handler::Bind(this, &ButtonClickHandler::OnButtonClick));
    UnscaledAnimator(this);
    // Read once here, so changing center_pivot after Awake has no effect.
    if (center_pivot) RectTransformUtils::CenterPivot(rectTransform.get());
}

void ToggleButton::Awake() {
    rectTransform = gameObject()->rectTransform();
    toggle = GetComponent<engine::ui::Toggle>();
    if (toggle)
        toggle->onValueChanged.AddListener(
            engine::PersistentEvent<bool>::Handler::Bind(this, &ToggleButton::OnValueChanged));
    UnscaledAnimator(this);
    if (center_pivot) RectTransformUtils::CenterPivot(rectTransform.get());
}

void ToggleButton::SetToggle(bool param) {
    // This setter notifies, so a changed value reaches OnValueChanged just as a tap does.
    if (toggle) toggle->SetIsOn(param);
}

void RegisterClickBases() {
    engine::RegisterComponent<PointerClickHandler>("PointerClickHandler");
    engine::RegisterComponent<CanvasBlocker>("CanvasBlocker");
}

}  // namespace framework
