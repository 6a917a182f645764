#pragma once
// Small UI building blocks: taps that respect the element's interactable state, bases of
// buttons and toggles with a centred pivot and unscaled-time animation, a full-screen tap
// catcher, and the pivot utility.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Delegate.h"
#include "engine/core/Math.h"
#include "engine/ui/EventSystem.h"
#include "framework/core/SafeEvent.h"

namespace engine::ui {
class Selectable;
class Button;
class Toggle;
}  // namespace engine::ui

namespace framework {

class PointerClickBase : public engine::Component, public engine::ui::IPointerClickHandler {
public:
    engine::Ref<engine::ui::Selectable> selectable;
    void Awake() override;
    void OnPointerClick(engine::ui::PointerEventData& e) override;
    virtual void Click(engine::ui::PointerEventData& e) {}
};

class PointerClickHandler : public PointerClickBase {
public:
    engine::Event<engine::ui::PointerEventData*> click;
    void Click(engine::ui::PointerEventData& e) override { click.Invoke(&e); }
    PointerClickHandler* OnClick(engine::Event<engine::ui::PointerEventData*>::Handler h) {
        click += std::move(h);
        return this;
    }
};

class CanvasBlocker : public engine::Component, public engine::ui::IPointerClickHandler {
public:
    static SafeEvent<bool>& OnCanvasLocked();
    static SafeEvent<>& OnClick();
    void OnEnable() override { OnCanvasLocked().Invoke(true); }
    void OnDisable() override { OnCanvasLocked().Invoke(false); }
    void OnPointerClick(engine::ui::PointerEventData&) override { OnClick().Invoke(); }

private:
    static inline engine::Static<SafeEvent<bool>> locked_;
    static inline engine::Static<SafeEvent<>> click_;
};

class RectTransformUtils {
public:
    // Moves the pivot to the centre without moving the element.
    static void CenterPivot(engine::RectTransform* rt);
    static engine::Vector2 MultiplyV2(const std::vector<engine::Vector2>& items);
};

class ButtonClickHandler : public engine::Component {
public:
    bool center_pivot = true;
    engine::Ref<engine::ui::Button> button;
    engine::Ref<engine::RectTransform> rectTransform;
    void Awake() override;
    virtual void OnButtonClick() = 0;
};

class ToggleButton : public engine::Component {
public:
    engine::Ref<engine::ui::Toggle> toggle;
    engine::Ref<engine::RectTransform> rectTransform;
    bool center_pivot = true;
    void Awake() override;
    virtual void OnValueChanged(bool val) = 0;
    void SetToggle(bool param);
};

}  // namespace framework
