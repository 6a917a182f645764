/*
 * Scrolls a content rectangle inside a view and keeps up to two scroll bars in step with it. Drag,
 * wheel and bar input move the content's anchored position, and most calculations compare content
 * and view rectangles in the view's local space. UpdateBounds refreshes those rectangles, so it
 * has to run before anything that reads them. LateUpdate then applies spring-back and inertia, and
 * when something has changed it updates the bars and notifies listeners. Bars report back through
 * onValueChanged, and a flag stops the view's own bar updates from moving the content again.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/core/Time.h"

namespace engine {
using ui::Scrollbar;
using ui::ScrollRect;
// These specialisations sit outside engine::ui because they belong to the namespace of the
// EnumNames template, and they come before the field descriptions below that need them.
template <>
struct EnumNames<ScrollRect::MovementType> {
    // The array length has to match the list: a larger number would leave blank entries at the
    // end, a smaller one does not compile.
    static constexpr std::array<std::pair<ScrollRect::MovementType, std::string_view>, 3> values{
        {{ScrollRect::MovementType::Unrestricted, "Unrestricted"},
         {ScrollRect::MovementType::Elastic, "Elastic"},
         {ScrollRect::MovementType::Clamped, "Clamped"}}};
};
template <>
struct EnumNames<ScrollRect::ScrollbarVisibility> {
    static constexpr std::array<std::pair<ScrollRect::ScrollbarVisibility, std::string_view>, 3> values{
        {{ScrollRect::ScrollbarVisibility::Permanent, "Permanent"},
         {ScrollRect::ScrollbarVisibility::AutoHide, "AutoHide"},
         {ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport, "AutoHideAndExpandViewport"}}};
};
template <>
struct EnumNames<Scrollbar::Direction> {
    static constexpr std::array<std::pair<Scrollbar::Direction, std::string_view>, 4> values{
        {{Scrollbar::Direction::LeftToRight, "LeftToRight"},
         {Scrollbar::Direction::RightToLeft, "RightToLeft"},
         {Scrollbar::Direction::BottomToTop, "BottomToTop"},
         {Scrollbar::Direction::TopToBottom, "TopToBottom"}}};
};
}  // namespace engine

namespace engine::ui {

namespace {
// Axis 0 is x and any other value is y, which lets the code below handle both directions with one
// loop or parameter.
float Get(Vector2 v, int axis) {
    return axis == 0 ? v.x : v.y;
}
void SetAxis(Vector2& v, int axis, float f) {
    (axis == 0 ? v.x : v.y) = f;
}
float Min(const Rect& r, int axis) {
    return axis == 0 ? r.xMin() : r.yMin();
}
float Size(const Rect& r, int axis) {
    return axis == 0 ? r.width : r.height;
}
// Exact comparison with no tolerance, so even a tiny move counts as a change in LateUpdate.
bool SameRect(const Rect& a, const Rect& b) {
    return a.position() == b.position() && a.size() == b.size();
}
}  // namespace

// ---- scroll bar ---------------------------------------------------------------------------

void Scrollbar::Set(float v, bool notify) {
    // Clamping comes before snapping, so the result stays in 0..1. With 5 steps the stops are 0.25
    // apart: 0.3 becomes round(1.2) / 4 = 0.25.
    v = Mathf::Clamp01(v);
    if (numberOfSteps > 1)
        v = std::round(v * static_cast<float>(numberOfSteps - 1)) / static_cast<float>(numberOfSteps - 1);
    // Compared after snapping, so a drag that stays within one step neither moves the handle nor
    // notifies.
    if (v == value_) return;
    value_ = v;
    UpdateHandle();
    if (notify) onValueChanged.Invoke(v);
}

void Scrollbar::UpdateHandle() {
    RectTransform* h = handleRect.get();
    if (!h) return;
    int a = axis();
    float movement = value_ * (1 - size);
    Vector2 mn = h->anchorMin(), mx = h->anchorMax();
    float lo = reversed() ? 1 - movement - size : movement;
    SetAxis(mn, a, lo);
    SetAxis(mx, a, lo + size);
    if (!(mn == h->anchorMin())) h->SetAnchorMin(mn);
    if (!(mx == h->anchorMax())) h->SetAnchorMax(mx);
}

void Scrollbar::UiRefresh(bool groupsAllowInteraction) {
    Selectable::UiRefresh(groupsAllowInteraction);
    // Set returns early when the value is unchanged, so a change of size or direction alone
    // reaches the handle through this call.
    UpdateHandle();
}

// Remembers where on the handle it was grabbed, measured from its centre, so it does not jump
// under the pointer. A press outside the handle leaves the offset at zero, and OnDrag then centres
// the handle on the pointer.
void Scrollbar::OnBeginDrag(PointerEventData& e) {
    offset_ = {};
    RectTransform* h = handleRect.get();
    if (e.button != InputButton::Left || !IsInteractable() || !h) return;
    Vector3 local = h->InverseTransformPoint(Vector3(e.position.x, e.position.y, 0));
    Rect r = h->rect();
    if (r.Contains(local)) offset_ = Vector2(local.x, local.y) - r.center();
}

void Scrollbar::OnDrag(PointerEventData& e) {
    RectTransform* h = handleRect.get();
    if (e.button != InputButton::Left || !IsInteractable() || !h) return;
    auto* container = dynamic_cast<RectTransform*>(h->parent());
    if (!container) return;
    Vector3 l3 = container->InverseTransformPoint(Vector3(e.position.x, e.position.y, 0));
    Rect cr = container->rect();
    // Position of the handle's centre, measured from the container's minimum corner.
    Vector2 rel = Vector2(l3.x, l3.y) - offset_ - cr.position();
    // Subtracting sizeDelta leaves the part of the handle's size that comes from its anchors; half
    // of it leads from the centre to the low edge, which is what UpdateHandle positions.
    Vector2 corner = rel - (h->rect().size() - h->sizeDelta()) * 0.5f;
    int a = axis();
    float remaining = Size(cr, a) * (1 - size);
    // A handle that fills the bar has no travel, and the division below would be by zero.
    // Otherwise, in a container 200 long with size 0.2, the travel is 160 and a low edge at 80
    // gives 0.5.
    if (remaining <= 0) return;
    float v = Get(corner, a) / remaining;
    SetValue(reversed() ? 1 - v : v);
}

void Scrollbar::Describe(FieldTable<Scrollbar>& t) {
    // The value is bound as the raw member, so writing it through the table bypasses Set;
    // UiRefresh brings the handle into line.
    t.Field("handleRect", &Scrollbar::handleRect)
        .Field("direction", &Scrollbar::direction)
        .Field("value", &Scrollbar::value_)
        .Field("size", &Scrollbar::size)
        .Field("numberOfSteps", &Scrollbar::numberOfSteps);
}

// ---- scroll rect ----------------------------------------------------------------------------

RectTransform* ScrollRect::viewRect() const {
    // Without a viewport the object's own rectangle serves as the view. The result can still be
    // null, so callers check it.
    if (RectTransform* v = viewport.get()) return v;
    return gameObject()->rectTransform();
}

Vector2 ScrollRect::LocalPoint(Vector2 screen) const {
    RectTransform* v = viewRect();
    if (!v) return screen;
    Vector3 p = v->InverseTransformPoint(Vector3(screen.x, screen.y, 0));
    return {p.x, p.y};
}

// Measures the content as the box around its four corners in view space, which also covers scaled
// or rotated content. Without a view or content the previous bounds stay as they were.
void ScrollRect::UpdateBounds() {
    RectTransform* view = viewRect();
    RectTransform* c = content.get();
    if (!view || !c) return;
    viewBounds_ = view->rect();
    Vector3 corners[4];
    c->GetWorldCorners(corners);
    Vector2 lo(Mathf::Infinity, Mathf::Infinity), hi(-Mathf::Infinity, -Mathf::Infinity);
    for (auto& w : corners) {
        Vector3 p = view->InverseTransformPoint(w);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    Vector2 size = hi - lo, centre = (lo + hi) * 0.5f;
    // Content smaller than the view is treated as view-sized, grown away from its pivot.
    Vector2 pivot = c->pivot();
    for (int a = 0; a < 2; ++a) {
        float excess = Size(viewBounds_, a) - Get(size, a);
        if (excess > 0) {
            // Example: a view of 0..100 and content at 60..100 with pivot 1 give an excess of 60.
            // The centre moves from 80 to 50, so the padded box is 0..100 and the top edge stays
            // put.
            SetAxis(centre, a, Get(centre, a) - excess * (Get(pivot, a) - 0.5f));
            SetAxis(size, a, Size(viewBounds_, a));
        }
    }
    contentBounds_ = Rect(centre.x - size.x / 2, centre.y - size.y / 2, size.x, size.y);
}

// Returns the correction that would close a gap between content and view edges after moving by
// delta, or zero if there is none. With a view of 0..100 and content at 10..210, x is -10.
// UpdateBounds pads content to at least the view's size, so a gap opens on one side of an axis at
// a time and else-if is enough.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    Vector2 mn = contentBounds_.min() + delta, mx = contentBounds_.max() + delta;
    if (horizontal) {
        if (mn.x > viewBounds_.xMin())
            offset.x = viewBounds_.xMin() - mn.x;
        else if (mx.x < viewBounds_.xMax())
            offset.x = viewBounds_.xMax() - mx.x;
    }
    if (vertical) {
        if (mx.y < viewBounds_.yMax())
            offset.y = viewBounds_.yMax() - mx.y;
        else if (mn.y > viewBounds_.yMin())
            offset.y = viewBounds_.yMin() - mn.y;
    }
    return offset;
}

// Turns an overshoot into a damped stretch that keeps its sign and approaches viewSize without
// reaching it. An overshoot of 100 in a view of 100 gives about 35.5.
float ScrollRect::RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - 1 / ((std::fabs(overStretching) * 0.55f / viewSize) + 1)) * viewSize *
           Mathf::Sign(overStretching);
}

// Keeps the current coordinate on an axis that does not scroll, and refreshes the bounds after a
// move so later calculations in the same frame see the new place.
void ScrollRect::SetContentAnchoredPosition(Vector2 p) {
    RectTransform* c = content.get();
    if (!c) return;
    Vector2 cur = c->anchoredPosition();
    if (!horizontal) p.x = cur.x;
    if (!vertical) p.y = cur.y;
    if (!(p == cur)) {
        c->SetAnchoredPosition(p);
        UpdateBounds();
    }
}

float ScrollRect::horizontalNormalizedPosition() {
    UpdateBounds();
    // Nothing is hidden here, so the division below would have a zero divisor; the answer is one
    // end or the other.
    if (contentBounds_.width <= viewBounds_.width)
        return viewBounds_.xMin() > contentBounds_.xMin() ? 1.0f : 0.0f;
    // With a view of 0..100 and content at -50..250, 50 of the 200 hidden units lie to the left,
    // giving 0.25.
    return (viewBounds_.xMin() - contentBounds_.xMin()) / (contentBounds_.width - viewBounds_.width);
}

float ScrollRect::verticalNormalizedPosition() {
    UpdateBounds();
    if (contentBounds_.height <= viewBounds_.height)
        return viewBounds_.yMin() > contentBounds_.yMin() ? 1.0f : 0.0f;
    // Measured from the bottom edges, so 0 shows the bottom of the content and 1 the top.
    return (viewBounds_.yMin() - contentBounds_.yMin()) / (contentBounds_.height - viewBounds_.height);
}

// Inverse of the two getters: with 200 units hidden and a view starting at 0, 0.25 puts the
// content's low edge at -50. It writes the position directly, so it also works on an axis where
// scrolling is switched off.
void ScrollRect::SetNormalizedPosition(float value, int axis) {
    RectTransform* c = content.get();
    if (!c || !viewRect()) return;
    UpdateBounds();
    float hidden = Size(contentBounds_, axis) - Size(viewBounds_, axis);
    float contentMin = Min(viewBounds_, axis) - value * hidden;
    Vector2 ap = c->anchoredPosition();
    float target = Get(ap, axis) + contentMin - Min(contentBounds_, axis);
    if (std::fabs(Get(ap, axis) - target) > 0.01f) {
        SetAxis(ap, axis, target);
        c->SetAnchoredPosition(ap);
        // Leftover inertia would otherwise carry the content away from the requested place.
        SetAxis(velocity_, axis, 0);
        UpdateBounds();
    }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
    // Pressing on a gliding view stops it, even if no drag follows.
    if (e.button == InputButton::Left) velocity_ = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (e.button != InputButton::Left || !isActiveAndEnabled() || !content) return;
    UpdateBounds();
    // From where the finger went down, so the content keeps up with it from the first move.
    pointerStartLocal_ = LocalPoint(e.pressPosition);
    contentStartPosition_ = content->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || e.button != InputButton::Left || !isActiveAndEnabled() || !content) return;
    UpdateBounds();
    // Computed from the drag's start rather than the last event, so damping applied to earlier
    // moves does not accumulate.
    Vector2 position = contentStartPosition_ + (LocalPoint(e.position) - pointerStartLocal_);
    // Past the edges an elastic view follows the finger less and less.
    Vector2 offset = CalculateOffset(position - content->anchoredPosition());
    position += offset;
    if (movementType == MovementType::Elastic) {
        // Adding the offset put the content back on the edge; this lets it out again by the damped
        // amount. Pulled 100 too far right in a view of 100, the offset is -100 and the content
        // ends about 35.5 past the edge.
        if (offset.x != 0) position.x -= RubberDelta(offset.x, viewBounds_.width);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, viewBounds_.height);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    if (e.button == InputButton::Left) dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
    if (!isActiveAndEnabled() || !content) return;
    UpdateBounds();
    Vector2 delta = e.scrollDelta;
    delta.y *= -1;  // the wheel's up reveals what is above: the content moves down
    if (vertical && !horizontal) {
        // A view that scrolls one way accepts whichever wheel axis moved more, so a vertical wheel
        // can also drive a horizontal list.
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    Vector2 position = content->anchoredPosition() + delta * scrollSensitivity;
    // Only clamped movement is limited here; an elastic view may overshoot and is pulled back in
    // LateUpdate.
    if (movementType == MovementType::Clamped)
        position += CalculateOffset(position - content->anchoredPosition());
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEnable() {
    auto listen = [this](Ref<Scrollbar>& bar, Delegate<void(float)>& slot, int axis) {
        if (!bar) return;
        // The delegate is kept in a member because OnDisable needs the same one to unsubscribe.
        slot = Delegate<void(float)>::Owned(this, [this, axis](float v) { OnScrollbarValue(axis, v); });
        bar->onValueChanged += slot;
    };
    listen(horizontalScrollbar, hBarListener_, 0);
    listen(verticalScrollbar, vBarListener_, 1);
    hasPrev_ = false;  // the bars catch up in the next late update
}

void ScrollRect::OnDisable() {
    if (horizontalScrollbar) horizontalScrollbar->onValueChanged -= hBarListener_;
    if (verticalScrollbar) verticalScrollbar->onValueChanged -= vBarListener_;
    dragging_ = false;
    velocity_ = {};
}

void ScrollRect::OnScrollbarValue(int axis, float v) {
    // Ignores changes that arise while UpdateScrollbars is writing to the bars, which would
    // otherwise feed back into the content's position.
    if (!updatingBars_) SetNormalizedPosition(v, axis);
}

void ScrollRect::UpdateScrollbars() {
    updatingBars_ = true;
    Vector2 offset = CalculateOffset({0, 0});
    auto update = [&](Scrollbar* bar, int axis, ScrollbarVisibility vis) {
        if (!bar) return;
        float contentSize = Size(contentBounds_, axis), viewSize = Size(viewBounds_, axis);
        // The handle shows the visible share of the content and shrinks when overstretched: a view
        // of 100 over content of 300 gives 0.33, and 40 past the edge gives 60 / 300 = 0.2.
        bar->size =
            contentSize > 0 ? Mathf::Clamp01((viewSize - std::fabs(Get(offset, axis))) / contentSize) : 1.0f;
        bar->SetValueWithoutNotify(axis == 0 ? horizontalNormalizedPosition() : verticalNormalizedPosition());
        if (vis != ScrollbarVisibility::Permanent) {
            // Content that fits has been padded to exactly the view's size, so the small margin
            // keeps rounding from showing the bar.
            bool needed = contentSize > viewSize + 0.01f;
            if (bar->gameObject()->activeSelf() != needed) bar->gameObject()->SetActive(needed);
        }
    };
    update(horizontalScrollbar.get(), 0, horizontalScrollbarVisibility);
    update(verticalScrollbar.get(), 1, verticalScrollbarVisibility);
    updatingBars_ = false;
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.get();
    if (!c || !viewRect()) return;
    UpdateBounds();
    float dt = Time::unscaledDeltaTime();
    Vector2 offset = CalculateOffset({0, 0});
    // Skipped while dragging, when OnDrag owns the position, and when the content is at rest
    // within its edges.
    if (dt > 0 && !dragging_ && (!(offset == Vector2()) || !(velocity_ == Vector2()))) {
        Vector2 position = c->anchoredPosition();
        for (int a = 0; a < 2; ++a) {
            float v = Get(velocity_, a);
            // An axis past its edge springs back instead of gliding; SmoothDamp carries the
            // velocity on in v from frame to frame.
            if (movementType == MovementType::Elastic && Get(offset, a) != 0) {
                float cur = Get(position, a);
                SetAxis(position, a,
                        Mathf::SmoothDamp(cur, cur + Get(offset, a), v, elasticity, Mathf::Infinity, dt));
                if (std::fabs(v) < 1) v = 0;
            } else if (inertia) {
                // Raising the rate to dt makes the slowdown independent of frame rate: a rate of
                // 0.25 leaves half the speed after 0.5 s and a quarter after 1 s, however many
                // frames that took.
                v *= std::pow(decelerationRate, dt);
                // The decay alone would never quite reach zero, so slow movement is cut off.
                if (std::fabs(v) < 1) v = 0;
                SetAxis(position, a, Get(position, a) + v * dt);
            } else {
                v = 0;
            }
            SetAxis(velocity_, a, v);
        }
        if (movementType == MovementType::Clamped)
            position += CalculateOffset(position - c->anchoredPosition());
        SetContentAnchoredPosition(position);
    }
    if (dragging_ && inertia && dt > 0) {
        Vector2 v = (c->anchoredPosition() - prevPosition_) / dt;
        // Blends towards the speed of this frame's movement, so one jerky frame does not decide
        // the glide after release. At dt 0.02 the blend is 20%.
        velocity_ = Vector2::Lerp(velocity_, v, dt * 10);
    }
    if (!hasPrev_ || !SameRect(viewBounds_, prevViewBounds_) ||
        !SameRect(contentBounds_, prevContentBounds_) || !(c->anchoredPosition() == prevPosition_)) {
        UpdateScrollbars();
        // The first pass after enabling only records the state and sets the bars, without
        // reporting a scroll.
        if (hasPrev_) onValueChanged.Invoke(normalizedPosition());
        prevViewBounds_ = viewBounds_;
        prevContentBounds_ = contentBounds_;
        prevPosition_ = c->anchoredPosition();
        hasPrev_ = true;
    }
}

// Makes both components known by name along with their fields. Running state such as velocity and
// drag positions is left out of the table.
void RegisterScrollRect() {
    RegisterComponent<Scrollbar, Selectable>("Scrollbar", &Scrollbar::Describe);
    RegisterComponent<ScrollRect>("ScrollRect", [](FieldTable<ScrollRect>& t) {
        t.Field("content", &ScrollRect::content)
            .Field("viewport", &ScrollRect::viewport)
            .Field("horizontal", &ScrollRect::horizontal)
            .Field("vertical", &ScrollRect::vertical)
            .Field("movementType", &ScrollRect::movementType)
            .Field("elasticity", &ScrollRect::elasticity)
            .Field("inertia", &ScrollRect::inertia)
            .Field("decelerationRate", &ScrollRect::decelerationRate)
            .Field("scrollSensitivity", &ScrollRect::scrollSensitivity)
            .Field("horizontalScrollbar", &ScrollRect::horizontalScrollbar)
            .Field("verticalScrollbar", &ScrollRect::verticalScrollbar)
            .Field("horizontalScrollbarVisibility", &ScrollRect::horizontalScrollbarVisibility)
            .Field("verticalScrollbarVisibility", &ScrollRect::verticalScrollbarVisibility);
    });
}

}  // namespace engine::ui
