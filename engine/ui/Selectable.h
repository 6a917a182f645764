#pragma once
// Interactive widgets: Selectable (interactable flag, colour-tint or sprite-swap transition),
// Button (click), Toggle (on/off, optional group) and ToggleGroup. A widget reacts only while
// it is interactable and every canvas group above it allows interaction.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/PersistentEvent.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

struct ColorBlock {
    Color normalColor = Color::white();
    Color highlightedColor = Color::Bytes(245, 245, 245);
    Color pressedColor = Color::Bytes(200, 200, 200);
    Color selectedColor = Color::Bytes(245, 245, 245);
    Color disabledColor = Color::Bytes(200, 200, 200, 128);
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f;
};

struct SpriteState {
    std::shared_ptr<Sprite> highlightedSprite, pressedSprite, selectedSprite, disabledSprite;
};

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    enum class Transition { None, ColorTint, SpriteSwap, Animation };
    enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    SpriteState spriteState;
    Ref<Graphic> targetGraphic;  // found on the same object when not set

    // Interactable and allowed by every canvas group above.
    bool IsInteractable() const;
    bool IsActive() const { return isActiveAndEnabled(); }
    Image* image() const;
    SelectionState currentSelectionState() const;
    void Select();

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnSelect(BaseEventData& e) override;
    void OnDeselect(BaseEventData& e) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Called by the canvas each frame before drawing: applies the transition for the state.
    virtual void UiRefresh(bool groupsAllowInteraction);

protected:
    void ApplyState(SelectionState s, bool instant);
    bool isPointerInside_ = false, isPointerDown_ = false, hasSelection_ = false;
    SelectionState applied_ = SelectionState::Normal;
    bool appliedOnce_ = false;
};

class Button : public Selectable, public IPointerClickHandler {
public:
    PersistentEvent<> onClick;
    void OnPointerClick(PointerEventData& e) override;
    // Clicks the button from code (when active and interactable).
    void Press();
};

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    enum class ToggleTransition { None, Fade };
    ToggleTransition toggleTransition = ToggleTransition::Fade;
    Ref<Graphic> graphic;  // shown while on
    PersistentEvent<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    // Changes the state; listeners hear a change (a group may keep the toggle on).
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }
    ToggleGroup* group() const { return group_.get(); }
    void SetGroup(ToggleGroup* g);

    void OnPointerClick(PointerEventData& e) override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    static void Describe(FieldTable<Toggle>& t);

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void PlayEffect();
    bool isOn_ = false;
    Ref<ToggleGroup> group_;
};

class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;

    void RegisterToggle(Toggle* t);
    void UnregisterToggle(Toggle* t);
    // Switches every other toggle off.
    void NotifyToggleOn(Toggle* t, bool notify = true);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    Toggle* GetFirstActiveToggle() const;
    void SetAllTogglesOff(bool notify = true);
    // Without switch-off, one toggle must be on: the first registered one is switched on.
    void EnsureValidState();
    void Start() override { EnsureValidState(); }
    void OnEnable() override { EnsureValidState(); }

private:
    std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine::ui
