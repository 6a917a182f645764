/*
 * Implements the interaction state of widgets and the rules that keep toggle groups consistent.
 * Event handlers flip a few flags, currentSelectionState ranks those flags into one state, and
 * ApplyState turns the state into a tint or a sprite; UiRefresh does the same each frame for
 * changes the handlers did not apply themselves. Toggles and their group call each other: a toggle
 * that goes on tells the group, which switches the others off through their own setters. That
 * exchange relies on a toggle storing its new value before it notifies the group.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Canvas.h"

namespace engine {
using ui::ColorBlock;
using ui::Selectable;
using ui::SpriteState;
using ui::Toggle;
// The array length is written out, so a new enumerator needs both a new pair and a larger count.
template <>
struct EnumNames<Selectable::Transition> {
    static constexpr std::array<std::pair<Selectable::Transition, std::string_view>, 4> values{
        {{Selectable::Transition::None, "None"},
         {Selectable::Transition::ColorTint, "ColorTint"},
         {Selectable::Transition::SpriteSwap, "SpriteSwap"},
         {Selectable::Transition::Animation, "Animation"}}};
};
template <>
struct EnumNames<Toggle::ToggleTransition> {
    static constexpr std::array<std::pair<Toggle::ToggleTransition, std::string_view>, 2> values{
        {{Toggle::ToggleTransition::None, "None"}, {Toggle::ToggleTransition::Fade, "Fade"}}};
};
template <>
struct Record<ColorBlock> {
    static void Fields(FieldTable<ColorBlock>& t) {
        t.Field("normalColor", &ColorBlock::normalColor)
            .Field("highlightedColor", &ColorBlock::highlightedColor)
            .Field("pressedColor", &ColorBlock::pressedColor)
            .Field("selectedColor", &ColorBlock::selectedColor)
            .Field("disabledColor", &ColorBlock::disabledColor)
            .Field("colorMultiplier", &ColorBlock::colorMultiplier)
            .Field("fadeDuration", &ColorBlock::fadeDuration);
    }
};
template <>
struct Record<SpriteState> {
    static void Fields(FieldTable<SpriteState>& t) {
        t.Field("highlightedSprite", &SpriteState::highlightedSprite)
            .Field("pressedSprite", &SpriteState::pressedSprite)
            .Field("selectedSprite", &SpriteState::selectedSprite)
            .Field("disabledSprite", &SpriteState::disabledSprite);
    }
};
}  // namespace engine

namespace engine::ui {

// ---- selectable -----------------------------------------------------------------------

bool Selectable::IsInteractable() const {
    return interactable && GroupsAllowInteraction(gameObject());
}

// Null when there is no target graphic or when it is some other kind of Graphic.
Image* Selectable::image() const {
    return dynamic_cast<Image*>(targetGraphic.get());
}

// The order of the tests is the priority. A selected widget under the pointer reports Selected,
// not Highlighted, and a widget that is not interactable reports Disabled even while it is held
// down.
Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (isPointerDown_) return SelectionState::Pressed;
    if (hasSelection_) return SelectionState::Selected;
    if (isPointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::Select() {
    // Does nothing while a selection change is under way, so a select or deselect handler that
    // calls this cannot start a nested change.
    if (EventSystem* es = EventSystem::current(); es && !es->alreadySelecting())
        es->SetSelectedGameObject(gameObject());
}

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    // Instant, so a widget that appears does not fade in from an earlier colour.
    ApplyState(currentSelectionState(), true);
}

void Selectable::OnDisable() {
    // The matching up, exit or deselect event may not arrive while the widget is disabled, so
    // stale flags would otherwise survive into the next enable.
    isPointerDown_ = isPointerInside_ = hasSelection_ = false;
    if (Graphic* g = targetGraphic.get()) {
        if (transition == Transition::ColorTint) g->CrossFadeColor(Color::white(), 0, true, true);
        if (transition == Transition::SpriteSwap)
            if (auto* img = dynamic_cast<Image*>(g)) img->overrideSprite = nullptr;
    }
    // applied_ keeps its old value, so this flag is what makes the next refresh apply the state
    // even if it is unchanged.
    appliedOnce_ = false;
}

// Enter, exit, select and deselect only set flags, and this pass makes them visible. ApplyState
// runs only when the state differs from the last applied one; calling it every frame would keep
// restarting the fade.
void Selectable::UiRefresh(bool groupsAllowInteraction) {
    SelectionState s = currentSelectionState();
    if (!groupsAllowInteraction) s = SelectionState::Disabled;
    if (!appliedOnce_ || s != applied_) ApplyState(s, false);
}

// The state is recorded before the graphic is checked, so a widget without one is not retried each
// frame. None and Animation change nothing on the graphic.
void Selectable::ApplyState(SelectionState s, bool instant) {
    applied_ = s;
    appliedOnce_ = true;
    Graphic* g = targetGraphic.get();
    if (!g) return;
    if (transition == Transition::ColorTint) {
        Color c = colors.normalColor;
        switch (s) {
            case SelectionState::Normal:
                c = colors.normalColor;
                break;
            case SelectionState::Highlighted:
                c = colors.highlightedColor;
                break;
            case SelectionState::Pressed:
                c = colors.pressedColor;
                break;
            case SelectionState::Selected:
                c = colors.selectedColor;
                break;
            case SelectionState::Disabled:
                c = colors.disabledColor;
                break;
        }
        g->CrossFadeColor(c * colors.colorMultiplier, instant ? 0 : colors.fadeDuration, true, true);
    } else if (transition == Transition::SpriteSwap) {
        auto* img = dynamic_cast<Image*>(g);
        if (!img) return;
        switch (s) {
            case SelectionState::Normal:
                // Clearing the override returns to the image's own sprite. A state sprite left
                // unset is null too, so it looks the same as Normal.
                img->overrideSprite = nullptr;
                break;
            case SelectionState::Highlighted:
                img->overrideSprite = spriteState.highlightedSprite;
                break;
            case SelectionState::Pressed:
                img->overrideSprite = spriteState.pressedSprite;
                break;
            case SelectionState::Selected:
                img->overrideSprite = spriteState.selectedSprite;
                break;
            case SelectionState::Disabled:
                img->overrideSprite = spriteState.disabledSprite;
                break;
        }
    }
}

// The flag is set even when the widget is not interactable; the state is still Disabled because
// that test comes first. When selection succeeds, Pressed hides Selected until the button is
// released.
void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button != InputButton::Left) return;
    if (IsInteractable()) Select();
    isPointerDown_ = true;
    ApplyState(currentSelectionState(), false);
}

void Selectable::OnPointerUp(PointerEventData& e) {
    if (e.button != InputButton::Left) return;
    isPointerDown_ = false;
    ApplyState(currentSelectionState(), false);
}

void Selectable::OnPointerEnter(PointerEventData&) {
    isPointerInside_ = true;
}
void Selectable::OnPointerExit(PointerEventData&) {
    isPointerInside_ = false;
}
void Selectable::OnSelect(BaseEventData&) {
    hasSelection_ = true;
}
void Selectable::OnDeselect(BaseEventData&) {
    hasSelection_ = false;
}

// ---- button ---------------------------------------------------------------------------

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button != InputButton::Left) return;
    Press();
}

void Button::Press() {
    if (!IsActive() || !IsInteractable()) return;
    onClick.Invoke();
}

// ---- toggle ---------------------------------------------------------------------------

void Toggle::Set(bool on, bool notify) {
    // Kept to compare at the end, so listeners hear only a net change. Switching off the last
    // toggle of a strict group sets isOn_ to false, then back to true below, and raises no event.
    bool before = isOn_;
    isOn_ = on;
    ToggleGroup* g = group_.get();
    if (g && g->isActiveAndEnabled() && IsActive()) {
        // A group without switch-off keeps its last toggle on.
        if (isOn_ || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
            isOn_ = true;
            // isOn_ must already be true here. With A on and B clicked, the group calls A's
            // Set(false), where AnyTogglesOn finds B and lets A go off; otherwise A would turn
            // itself back on. The others' events therefore come before this toggle's own.
            g->NotifyToggleOn(this, notify);
        }
    }
    PlayEffect();
    if (notify && isOn_ != before) onValueChanged.Invoke(isOn_);
}

void Toggle::PlayEffect() {
    if (Graphic* g = graphic.get()) g->CrossFadeAlpha(isOn_ ? 1.0f : 0.0f, 0, true);
}

// Leaves the old group first so that no toggle is listed in two. An inactive toggle only stores
// the group, and OnEnable registers it later.
void Toggle::SetGroup(ToggleGroup* g) {
    if (group_ && group_.get() != g) group_->UnregisterToggle(this);
    group_ = g;
    if (g && IsActive()) {
        g->RegisterToggle(this);
        if (isOn_) g->NotifyToggleOn(this);
    }
}

void Toggle::OnPointerClick(PointerEventData& e) {
    if (e.button != InputButton::Left || !IsActive() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* g = group_.get()) {
        g->RegisterToggle(this);
        // A toggle that is enabled while on switches the rest of its group off, so the latest one
        // enabled wins.
        if (isOn_) g->NotifyToggleOn(this);
    }
    PlayEffect();
}

void Toggle::OnDisable() {
    if (ToggleGroup* g = group_.get()) g->UnregisterToggle(this);
    Selectable::OnDisable();
}

void Toggle::Start() {
    PlayEffect();
}

// A member function because isOn_ and group_ are private. The isOn field is bound to the variable
// itself, so writing it skips Set with its group rule and event, while the SetIsOn method goes
// through them.
void Toggle::Describe(FieldTable<Toggle>& t) {
    t.Field("isOn", &Toggle::isOn_)
        .Field("toggleTransition", &Toggle::toggleTransition)
        .Field("graphic", &Toggle::graphic)
        .Field("group", &Toggle::group_)
        .Field("onValueChanged", &Toggle::onValueChanged)
        .Method("SetIsOn", &Toggle::SetIsOn);
}

// ---- toggle group ---------------------------------------------------------------------

void ToggleGroup::RegisterToggle(Toggle* t) {
    // Drops references to destroyed toggles, then ignores a toggle already listed, so SetGroup and
    // OnEnable may both register it.
    std::erase_if(toggles_, [](const Ref<Toggle>& x) { return !x; });
    for (auto& x : toggles_)
        if (x.get() == t) return;
    toggles_.push_back(t);
}

void ToggleGroup::UnregisterToggle(Toggle* t) {
    std::erase_if(toggles_, [t](const Ref<Toggle>& x) { return !x || x.get() == t; });
}

void ToggleGroup::NotifyToggleOn(Toggle* t, bool notify) {
    // Iterates over a copy, since listeners run by SetIsOn may register or unregister toggles and
    // so invalidate iterators into toggles_.
    auto snapshot = toggles_;
    for (auto& x : snapshot)
        if (x && x.get() != t && x->isOn()) notify ? x->SetIsOn(false) : x->SetIsOnWithoutNotify(false);
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(), [](const Ref<Toggle>& x) { return x && x->isOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (auto& x : toggles_)
        if (x && x->isOn()) out.push_back(x.get());
    return out;
}

Toggle* ToggleGroup::GetFirstActiveToggle() const {
    auto on = ActiveToggles();
    return on.empty() ? nullptr : on.front();
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    bool old = allowSwitchOff;
    // Without this, Toggle::Set would turn the last toggle back on. The old setting is restored
    // after the loop.
    allowSwitchOff = true;
    auto snapshot = toggles_;
    for (auto& x : snapshot)
        if (x) notify ? x->SetIsOn(false) : x->SetIsOnWithoutNotify(false);
    allowSwitchOff = old;
}

// Leaves at most the first registered toggle on: if A, B and C are on, B and C are switched off.
// An empty group is left alone.
void ToggleGroup::EnsureValidState() {
    std::erase_if(toggles_, [](const Ref<Toggle>& x) { return !x; });
    if (!allowSwitchOff && !AnyTogglesOn() && !toggles_.empty()) {
        toggles_.front()->SetIsOn(true);
    }
    auto on = ActiveToggles();
    for (size_t i = 1; i < on.size(); ++i)
        on[i]->SetIsOn(false);
}

void RegisterSelectable() {
    RegisterComponent<Selectable>("Selectable", [](FieldTable<Selectable>& t) {
        t.Field("interactable", &Selectable::interactable)
            .Field("transition", &Selectable::transition)
            .Field("colors", &Selectable::colors)
            .Field("spriteState", &Selectable::spriteState)
            .Field("targetGraphic", &Selectable::targetGraphic)
            .Method("Select", &Selectable::Select);
    });
    // Selectable is passed as the base, so only the members that Button and Toggle add are listed.
    RegisterComponent<Button, Selectable>("Button", [](FieldTable<Button>& t) {
        t.Field("onClick", &Button::onClick).Method("Press", &Button::Press);
    });
    RegisterComponent<Toggle, Selectable>("Toggle", &Toggle::Describe);
    RegisterComponent<ToggleGroup>("ToggleGroup", [](FieldTable<ToggleGroup>& t) {
        t.Field("allowSwitchOff", &ToggleGroup::allowSwitchOff);
    });
}

}  // namespace engine::ui
