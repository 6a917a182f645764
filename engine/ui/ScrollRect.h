/*
 * Declares two draggable widgets and two components that only hold settings. Pointer events reach
 * both widgets through the EventSystem handler interfaces they implement. The public setters are
 * thin: a Scrollbar funnels them into one private Set, and a ScrollRect passes them to a per-axis
 * SetNormalizedPosition where 0 is x and 1 is y. A ScrollRect keeps its bounds, velocity and drag
 * state as members and refers to its scrollbars through Ref handles rather than holding them by
 * value.
 */
#pragma once
// Scrolling: a ScrollRect moves its content inside a viewport by dragging and by the mouse
// wheel, with elastic or clamped edges and inertia (in unscaled time, so it works while the
// game is paused); a Scrollbar shows and sets the position. Masks clip children to a
// rectangle (the mask's own rectangle, as a screen-aligned box).
#include "engine/core/Delegate.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

// Both public setters go through Set and differ only in the notify flag. Deriving from Selectable
// gives the bar the pressed, selected and disabled states, and overriding UiRefresh lets it add
// its own work to the canvas's pass before drawing.
class Scrollbar : public Selectable,
                  public IBeginDragHandler,
                  public IDragHandler,
                  public IInitializePotentialDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    float size = 0.2f;  // handle length, 0..1 of the bar
    int numberOfSteps = 0;
    Event<float> onValueChanged;

    float value() const { return value_; }
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    // Uses the same numbering as ScrollRect::SetNormalizedPosition: the two horizontal directions
    // give 0 (x), the two vertical ones give 1 (y).
    int axis() const {
        return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
    }
    // True for the directions that run against their axis, with x growing to the right and y
    // growing upward: RightToLeft and TopToBottom.
    bool reversed() const {
        return direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    }

    // Cleared before the drag begins, so that a small movement on the bar need not first exceed
    // the drag threshold.
    void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void UiRefresh(bool groupsAllowInteraction) override;
    static void Describe(FieldTable<Scrollbar>& t);

private:
    void Set(float v, bool notify);
    void UpdateHandle();
    float value_ = 0;
    Vector2 offset_;
};

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };
    enum class ScrollbarVisibility { Permanent, AutoHide, AutoHideAndExpandViewport };

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // null: this object's own rectangle
    bool horizontal = true, vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 1.0f;
    Ref<Scrollbar> horizontalScrollbar, verticalScrollbar;
    ScrollbarVisibility horizontalScrollbarVisibility = ScrollbarVisibility::Permanent;
    ScrollbarVisibility verticalScrollbarVisibility = ScrollbarVisibility::Permanent;
    Event<Vector2> onValueChanged;

    Vector2 velocity() const { return velocity_; }
    // Replaces the velocity as given; movementType and inertia are not consulted here.
    void SetVelocity(Vector2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = {}; }
    // 0 at the left / bottom, 1 at the right / top.
    float horizontalNormalizedPosition();
    float verticalNormalizedPosition();
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition(v, 0); }
    void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition(v, 1); }
    Vector2 normalizedPosition() { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
    // Sets x first and then y, each as its own call: {0.25, 1} means a quarter of the way along
    // and at the top.
    void SetNormalizedPosition(Vector2 v) {
        SetNormalizedPosition(v.x, 0);
        SetNormalizedPosition(v.y, 1);
    }
    void SetNormalizedPosition(float value, int axis);
    RectTransform* viewRect() const;
    bool isDragging() const { return dragging_; }

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void UpdateBounds();
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetContentAnchoredPosition(Vector2 p);
    void UpdateScrollbars();
    void OnScrollbarValue(int axis, float v);
    static float RubberDelta(float overStretching, float viewSize);
    Vector2 LocalPoint(Vector2 screen) const;

    Rect viewBounds_, contentBounds_;
    Vector2 velocity_;
    bool dragging_ = false;
    Vector2 pointerStartLocal_, contentStartPosition_, prevPosition_;
    Rect prevViewBounds_, prevContentBounds_;
    bool hasPrev_ = false;
    bool updatingBars_ = false;
    Delegate<void(float)> hBarListener_, vBarListener_;
};

// Adds no behaviour to Component; it is a flag for other code to read.
class Mask : public Component {
public:
    bool showMaskGraphic = true;
};

class RectMask2D : public Component {
public:
    Vector4 padding;  // left, bottom, right, top
};

}  // namespace engine::ui
