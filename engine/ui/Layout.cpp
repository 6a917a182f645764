/*
 * Measures and places the children of layout groups and resizes objects that carry a size fitter.
 * LayoutRebuilder::RebuildTree drives it, finishing the horizontal axis before the vertical one.
 * In each axis the groups are first measured from the deepest up, then fitters and groups are
 * applied from the root down, so a parent has its size before it shares it out. Measuring stores
 * totals per axis that placement reads back, and the horizontal measuring also collects the child
 * list used for both axes, so the order of the passes matters.
 */
#include "engine/ui/Layout.h"

#include <algorithm>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace engine {
using ui::ContentSizeFitter;
template <>
struct EnumNames<ContentSizeFitter::FitMode> {
    static constexpr std::array<std::pair<ContentSizeFitter::FitMode, std::string_view>, 3> values{
        {{ContentSizeFitter::FitMode::Unconstrained, "Unconstrained"},
         {ContentSizeFitter::FitMode::MinSize, "MinSize"},
         {ContentSizeFitter::FitMode::PreferredSize, "PreferredSize"}}};
};
// Lets padding be handled by reflection as a record with four named sides.
template <>
struct Record<ui::RectOffset> {
    static void Fields(FieldTable<ui::RectOffset>& t) {
        t.Field("left", &ui::RectOffset::left)
            .Field("right", &ui::RectOffset::right)
            .Field("top", &ui::RectOffset::top)
            .Field("bottom", &ui::RectOffset::bottom);
    }
};
}  // namespace engine

namespace engine::ui {

namespace {
bool IsLiveLayoutComponent(const Component* c) {
    return c->enabled() && c->gameObject()->activeInHierarchy();
}

// The strongest opinion of the object's layout elements: the highest priority with a value
// of at least 0 wins; equal priorities take the largest value.
template <class F>
float LayoutProperty(const RectTransform* rt, F get, float fallback) {
    // No rectangle means no layout elements to ask, so the caller's fallback stands.
    if (!rt) return fallback;
    float value = fallback;
    // Starting at the lowest int lets an element of any ordinary priority, negative ones included,
    // replace the fallback.
    int best = std::numeric_limits<int>::min();
    for (auto& c : rt->gameObject()->components()) {
        auto* e = dynamic_cast<ILayoutElement*>(c.get());
        if (!e || !IsLiveLayoutComponent(c.get())) continue;
        int p = e->LayoutPriority();
        if (p < best) continue;
        float v = get(e);
        // Skipped before best is raised, so an element without an opinion does not hide a weaker
        // one. Priority 1 with -1 and priority 0 with 50 give 50; if the first said 30, the result
        // would be 30.
        if (v < 0) continue;
        if (p > best) {
            value = v;
            best = p;
        } else if (v > value) {
            value = v;
        }
    }
    return value;
}

bool IgnoresLayout(const GameObject* g) {
    // One enabled element with the flag is enough, whatever other layout elements the object has.
    for (auto* le : g->GetComponents<LayoutElement>())
        if (le->enabled() && le->ignoreLayout) return true;
    return false;
}

// Returns a reference so that one axis of a vector can be written as well as read.
float& Axis(Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
}  // namespace

float LayoutUtility::GetMinSize(const RectTransform* rt, int axis) {
    return LayoutProperty(
        rt, [axis](ILayoutElement* e) { return e->LayoutMin(axis); }, 0);
}
float LayoutUtility::GetPreferredSize(const RectTransform* rt, int axis) {
    float p = LayoutProperty(
        rt, [axis](ILayoutElement* e) { return e->LayoutPreferred(axis); }, 0);
    // Preferred is never below the minimum, even when different elements supplied the two values.
    // The interpolation between them in SetChildrenAlongAxis depends on that.
    return std::max(GetMinSize(rt, axis), p);
}
float LayoutUtility::GetFlexibleSize(const RectTransform* rt, int axis) {
    return LayoutProperty(
        rt, [axis](ILayoutElement* e) { return e->LayoutFlexible(axis); }, 0);
}

// ---- layout group -------------------------------------------------------------------

RectTransform* LayoutGroup::rectTransform() const {
    return gameObject()->rectTransform();
}

void LayoutGroup::CalculateLayoutInputHorizontal() {
    // Rebuilt on each horizontal pass; CalcAlongAxis and SetChildrenAlongAxis both read this list,
    // so this has to run before either.
    rectChildren_.clear();
    for (Transform* t : transform()->children()) {
        auto* rt = dynamic_cast<RectTransform*>(t);
        // Children that are inactive or opt out take up no room and are not moved by the group.
        if (!rt || !rt->gameObject()->activeInHierarchy() || IgnoresLayout(rt->gameObject())) continue;
        rectChildren_.push_back(rt);
    }
}

void LayoutGroup::SetLayoutInputForAxis(float min, float preferred, float flexible, int axis) {
    totalMin_[axis] = min;
    totalPreferred_[axis] = preferred;
    totalFlexible_[axis] = flexible;
}

float LayoutGroup::GetAlignmentOnAxis(int axis) const {
    return axis == 0 ? AnchorColumn(childAlignment) : AnchorRow(childAlignment);
}

float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
    float required = requiredSpaceWithoutPadding + (axis == 0 ? padding.horizontal() : padding.vertical());
    float available = axis == 0 ? rectTransform()->rect().width : rectTransform()->rect().height;
    // Space left over is shared out by the alignment. Width 200 with padding 10 on each side and
    // content 100 leaves 80, so centred content starts at 10 + 40 = 50. When the content is too
    // large the surplus is negative, and centred content sticks out on both sides.
    float surplus = available - required;
    return static_cast<float>(axis == 0 ? padding.left : padding.top) + surplus * GetAlignmentOnAxis(axis);
}

// pos is the distance from the group's left or top edge to the child's near edge. A negative size
// keeps the size the child has. Each setter is called only when its value changes, so repeating a
// settled layout writes nothing.
void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) const {
    if (!child) return;
    // Children are placed from the group's top-left corner.
    if (!(child->anchorMin() == Vector2(0, 1))) child->SetAnchorMin({0, 1});
    if (!(child->anchorMax() == Vector2(0, 1))) child->SetAnchorMax({0, 1});
    Vector2 sd = child->sizeDelta();
    // With both anchors at one point the size delta is the size itself, so it can be set and read
    // as such.
    if (size >= 0)
        Axis(sd, axis) = size;
    else
        size = Axis(sd, axis);
    if (!(sd == child->sizeDelta())) child->SetSizeDelta(sd);
    Vector2 ap = child->anchoredPosition();
    Vector2 pivot = child->pivot();
    // Converts the near edge to the pivot's position. With pos 10, size 40 and pivot 0.5, x is 30
    // and y is -30; y is negative because it grows upwards while pos is measured down from the
    // top.
    Axis(ap, axis) = axis == 0 ? pos + size * pivot.x : -pos - size * (1 - pivot.y);
    if (!(ap == child->anchoredPosition())) child->SetAnchoredPosition(ap);
}

void HorizontalOrVerticalLayoutGroup::GetChildSizes(RectTransform* child, int axis, bool controlSize,
                                                    bool forceExpand, float& min, float& preferred,
                                                    float& flexible) const {
    // A child the group does not control counts with its present size as both minimum and
    // preferred, and does not ask for extra room.
    if (!controlSize) {
        min = axis == 0 ? child->sizeDelta().x : child->sizeDelta().y;
        preferred = min;
        flexible = 0;
    } else {
        min = LayoutUtility::GetMinSize(child, axis);
        preferred = LayoutUtility::GetPreferredSize(child, axis);
        flexible = LayoutUtility::GetFlexibleSize(child, axis);
    }
    // Gives the child at least one share of the spare space; a larger flexible value of its own is
    // kept.
    if (forceExpand) flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
    float combinedPadding = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
    bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0;
    // True when axis runs across the direction of stacking: height for a horizontal group, width
    // for a vertical one.
    bool alongOtherAxis = isVertical != (axis == 1);
    for (RectTransform* child : rectChildren_) {
        float min, preferred, flexible;
        GetChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
        // Across the stack the group needs only the largest child; along it the sizes add up.
        if (alongOtherAxis) {
            totalMin = std::max(min + combinedPadding, totalMin);
            totalPreferred = std::max(preferred + combinedPadding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        } else {
            totalMin += min + spacing;
            totalPreferred += preferred + spacing;
            totalFlexible += flexible;
        }
    }
    // The loop added spacing after every child, one too many. Three children of 50 with spacing 10
    // come to 180, less 10 is 170. Without children nothing was added, so nothing is taken off.
    if (!alongOtherAxis && !rectChildren_.empty()) {
        totalMin -= spacing;
        totalPreferred -= spacing;
    }
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

// Along the stack this reads the totals CalcAlongAxis stored for the same axis, so that must have
// run first with the same children.
void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
    Rect r = rectTransform()->rect();
    float size = axis == 0 ? r.width : r.height;
    bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
    bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float alignment = GetAlignmentOnAxis(axis);
    bool alongOtherAxis = isVertical != (axis == 1);
    float axisPadding = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    // A copy, so reversing does not disturb rectChildren_, which is used again for the other axis.
    std::vector<RectTransform*> children = rectChildren_;
    if (reverseArrangement) std::reverse(children.begin(), children.end());
    if (alongOtherAxis) {
        float inner = size - axisPadding;
        for (RectTransform* child : children) {
            float min, preferred, flexible;
            GetChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
            // The child gets the inner space, but no less than its minimum and no more than its
            // preferred size unless it is flexible. Inner 100, minimum 20 and preferred 60 give
            // 60, or 100 with a flexible child. The inner max keeps the upper bound from falling
            // below the lower one, which std::clamp does not allow.
            float required = std::clamp(inner, min, std::max(min, flexible > 0 ? size : preferred));
            float start = GetStartOffset(axis, required);
            if (controlSize) {
                SetChildAlongAxis(child, axis, start, required);
            } else {
                float current = axis == 0 ? child->sizeDelta().x : child->sizeDelta().y;
                // The child keeps its size and is aligned inside its slot: a child of 40 in a slot
                // of 100 moves 30 when centred.
                SetChildAlongAxis(child, axis, start + (required - current) * alignment);
            }
        }
        return;
    }
    float pos = static_cast<float>(axis == 0 ? padding.left : padding.top);
    float itemFlexibleMultiplier = 0;
    float surplus = size - totalPreferred_[axis];
    if (surplus > 0) {
        // With nobody to take the spare space, the whole row is shifted by the alignment. The
        // padding is taken out of the total because GetStartOffset adds it again. Otherwise the
        // space is split by weight: a surplus of 90 over a total of 3 gives 30 per unit, so a
        // child with flexible 2 grows by 60.
        if (totalFlexible_[axis] == 0)
            pos = GetStartOffset(axis, totalPreferred_[axis] - axisPadding);
        else
            itemFlexibleMultiplier = surplus / totalFlexible_[axis];
    }
    float minMaxLerp = 0;
    // How far between minimum and preferred all children are set. Totals of 100 and 200 in a size
    // of 150 give 0.5, so every child sits halfway. Equal totals are skipped to avoid dividing by
    // zero.
    if (totalMin_[axis] != totalPreferred_[axis])
        minMaxLerp = Mathf::Clamp01((size - totalMin_[axis]) / (totalPreferred_[axis] - totalMin_[axis]));
    for (RectTransform* child : children) {
        float min, preferred, flexible;
        GetChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
        float childSize =
            Mathf::LerpUnclamped(min, preferred, minMaxLerp) + flexible * itemFlexibleMultiplier;
        if (controlSize) {
            SetChildAlongAxis(child, axis, pos, childSize);
        } else {
            float current = axis == 0 ? child->sizeDelta().x : child->sizeDelta().y;
            SetChildAlongAxis(child, axis, pos + (childSize - current) * alignment);
        }
        // Moves on by the slot, not by the child's own size, so a child that is not resized still
        // takes up its full share.
        pos += childSize + spacing;
    }
}

// ---- size fitter ----------------------------------------------------------------------

void ContentSizeFitter::SetLayout(int axis) {
    FitMode fit = axis == 0 ? horizontalFit : verticalFit;
    RectTransform* rt = gameObject()->rectTransform();
    if (fit == FitMode::Unconstrained || !rt) return;
    float size = fit == FitMode::MinSize ? LayoutUtility::GetMinSize(rt, axis)
                                         : LayoutUtility::GetPreferredSize(rt, axis);
    // Compares the real rectangle, since with stretched anchors the size delta is not the size.
    // The small tolerance avoids resizing over rounding noise.
    Rect r = rt->rect();
    float current = axis == 0 ? r.width : r.height;
    if (std::abs(current - size) > 1e-4f) rt->SetSizeWithCurrentAnchors(axis, size);
}

// ---- rebuilding -----------------------------------------------------------------------

void LayoutRebuilder::RebuildTree(GameObject* root) {
    if (!root) return;
    // Pre-order puts parents before children; walking the list backwards therefore reaches
    // children before their parents.
    std::vector<LayoutGroup*> groups;     // pre-order
    std::vector<Component*> controllers;  // pre-order: fitters before the groups of one object
    root->Walk(false, [&](const GameObject* g) {
        for (auto* f : g->GetComponents<ContentSizeFitter>())
            if (f->enabled()) controllers.push_back(f);
        for (auto* lg : g->GetComponents<LayoutGroup>())
            if (lg->enabled()) {
                groups.push_back(lg);
                controllers.push_back(lg);
            }
        return true;
    });
    if (controllers.empty()) return;
    // Widths are settled before any height is measured, because a height can depend on the width,
    // as with wrapped text.
    for (int axis = 0; axis < 2; ++axis) {
        // Sizes children first, then placement parents first.
        for (auto it = groups.rbegin(); it != groups.rend(); ++it)
            Guarded([&] {
                axis == 0 ? (*it)->CalculateLayoutInputHorizontal() : (*it)->CalculateLayoutInputVertical();
            });
        // Groups are already measured for this axis, so a fitter can size its object from them. On
        // one object the fitter comes first, and the group then places its children in the final
        // rectangle.
        for (Component* c : controllers)
            Guarded([&] {
                if (auto* f = dynamic_cast<ContentSizeFitter*>(c))
                    f->SetLayout(axis);
                else if (auto* lg = dynamic_cast<LayoutGroup*>(c))
                    axis == 0 ? lg->SetLayoutHorizontal() : lg->SetLayoutVertical();
            });
    }
}

void RegisterLayout() {
    RegisterComponent<LayoutElement>("LayoutElement", [](FieldTable<LayoutElement>& t) {
        t.Field("ignoreLayout", &LayoutElement::ignoreLayout)
            .Field("minWidth", &LayoutElement::minWidth)
            .Field("minHeight", &LayoutElement::minHeight)
            .Field("preferredWidth", &LayoutElement::preferredWidth)
            .Field("preferredHeight", &LayoutElement::preferredHeight)
            .Field("flexibleWidth", &LayoutElement::flexibleWidth)
            .Field("flexibleHeight", &LayoutElement::flexibleHeight)
            .Field("layoutPriority", &LayoutElement::layoutPriority);
    });
    RegisterComponent<LayoutGroup>("LayoutGroup", [](FieldTable<LayoutGroup>& t) {
        t.Field("padding", &LayoutGroup::padding).Field("childAlignment", &LayoutGroup::childAlignment);
    });
    // The shared settings are registered on this common base; the horizontal and vertical groups
    // below name it as their base and add no fields of their own.
    RegisterComponent<HorizontalOrVerticalLayoutGroup, LayoutGroup>(
        "HorizontalOrVerticalLayoutGroup", [](FieldTable<HorizontalOrVerticalLayoutGroup>& t) {
            using G = HorizontalOrVerticalLayoutGroup;
            t.Field("spacing", &G::spacing)
                .Field("childForceExpandWidth", &G::childForceExpandWidth)
                .Field("childForceExpandHeight", &G::childForceExpandHeight)
                .Field("childControlWidth", &G::childControlWidth)
                .Field("childControlHeight", &G::childControlHeight)
                .Field("childScaleWidth", &G::childScaleWidth)
                .Field("childScaleHeight", &G::childScaleHeight)
                .Field("reverseArrangement", &G::reverseArrangement);
        });
    RegisterComponent<HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup>("HorizontalLayoutGroup");
    RegisterComponent<VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup>("VerticalLayoutGroup");
    RegisterComponent<ContentSizeFitter>("ContentSizeFitter", [](FieldTable<ContentSizeFitter>& t) {
        t.Field("horizontalFit", &ContentSizeFitter::horizontalFit)
            .Field("verticalFit", &ContentSizeFitter::verticalFit);
    });
}

}  // namespace engine::ui
