/*
 * Keeps views in one circular list sorted by layer and decides which of them are visible: those on
 * the top layer are shown, those below are hidden. Adding and removing first drop views that were
 * destroyed, then change the ring, and Refresh walks it from the top down to tell the views. A
 * fullscreen ad switches a global flag that hides the whole ring. Views may call back into the
 * manager while being told, so nodes are unlinked at once but freed only when no walk is running.
 * Scene objects join when enabled and leave when disabled or destroyed, except when the manager
 * itself switched them.
 */
#include "framework/ui/OrderedViews.h"

#include <algorithm>
#include <exception>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "framework/ads/AdsInterop.h"
#include "framework/core/Utils.h"

namespace framework {

using Node = OrderedViewsManager::ViewNode;

struct OrderedViewsManager::Ring {
    // The topmost view. The list is circular, so last->next is the lowest one; null means an empty
    // ring.
    Node* last = nullptr;
    bool global_visible = true;
    bool subscribed = false;
    // Nodes are freed only between walks: a view told to show or hide may add or remove
    // views, and the walk that told it must not step onto freed memory.
    std::vector<std::unique_ptr<Node>> nodes;
    int walking = 0;

    // Does nothing while a walk is running; the outermost Walk calls it again when it ends.
    void Compact() {
        if (walking == 0)
            nodes.erase(std::remove_if(nodes.begin(), nodes.end(), [](auto& n) { return n->deleted(); }),
                        nodes.end());
    }
};

namespace {
// Holds node memory for the length of a walk.
struct Walk {
    explicit Walk(int& depth, std::function<void()> after) : depth_(depth), after_(std::move(after)) {
        ++depth_;
    }
    ~Walk() {
        if (--depth_ == 0) after_();
    }
    int& depth_;
    std::function<void()> after_;
};
}  // namespace

OrderedViewsManager::Ring& OrderedViewsManager::R() {
    auto& r = *ring_;
    if (!r) r = std::make_shared<Ring>();
    if (!r->subscribed) {
        r->subscribed = true;
        AdsInterop::OnFullscreenAdVisibilityChanged() +=
            &OrderedViewsManager::OnFullscreenAdVisibilityChanged;
    }
    return *r;
}

Node* OrderedViewsManager::last() {
    return *ring_ ? (*ring_)->last : nullptr;
}
Node* OrderedViewsManager::first() {
    return last() ? last()->next : nullptr;
}
bool OrderedViewsManager::global_visible() {
    return *ring_ ? (*ring_)->global_visible : true;
}

Node* OrderedViewsManager::NewNode(IOrderedView* v, int layer) {
    auto n = std::make_unique<Node>();
    n->value = v;
    n->order = layer;
    // For an engine object the node keeps its life record, so Alive can tell that the view is gone
    // without touching the view itself. Other views count as alive until removed.
    if (auto* o = dynamic_cast<engine::Object*>(v)) {
        n->isObject_ = true;
        n->life_ = o->Life();
    }
    Node* raw = n.get();
    R().nodes.push_back(std::move(n));
    return raw;
}

bool Node::Alive() const {
    return !isObject_ || (life_ && life_->ptr);
}

// Null at the lowest node, which ends the downward walks; the raw prev there leads round to the
// top.
Node* Node::Previous() const {
    Node* f = OrderedViewsManager::first();
    return this == f ? nullptr : prev;
}

Node* Node::InsertBefore(IOrderedView* v, int layer) {
    Node* n = OrderedViewsManager::NewNode(v, layer);
    n->next = this;
    n->prev = prev;
    prev->next = n;
    prev = n;
    return n;
}

Node* Node::InsertAfter(IOrderedView* v, int layer) {
    Node* n = OrderedViewsManager::NewNode(v, layer);
    n->prev = this;
    n->next = next;
    next->prev = n;
    next = n;
    Ring& r = OrderedViewsManager::R();
    if (r.last == this) r.last = n;
    return n;
}

// A view that throws is logged and taken out of the ring. False tells the walk in Refresh to stop.
bool Node::TryVisibilityChange(bool visible) {
    try {
        value->OnVisibilityChanged(visible);
        return true;
    } catch (const std::exception& e) {
        Utils::LogException(e, "Ordered View");
    } catch (...) {
        engine::Debug::LogError("Ordered View unknown exception");
    }
    if (!deleted_) Delete(OrderedViewsManager::last() == this);
    return false;
}

void Node::Delete(bool refresh) {
    if (deleted_) return;
    Ring& r = OrderedViewsManager::R();
    deleted_ = true;
    const bool wasTop = r.last == this;
    if (next == this) {
        r.last = nullptr;
    } else {
        prev->next = next;
        next->prev = prev;
        if (wasTop) r.last = prev;
    }
    prev = next = nullptr;
    // From here on this node may be freed.
    if (wasTop && refresh && r.last)
        OrderedViewsManager::Refresh(true);
    else
        r.Compact();
}

void OrderedViewsManager::Purge() {
    Ring& r = R();
    if (!r.last) return;
    // Gathered first and deleted afterwards, because Delete clears next and may free the node the
    // loop stands on.
    std::vector<Node*> dead;
    Node* n = r.last;
    do {
        if (!n->Alive()) dead.push_back(n);
        n = n->next;
    } while (n != r.last);
    for (Node* d : dead)
        d->Delete(false);
}

void OrderedViewsManager::AddView(IOrderedView* view, int order) {
    if (!view) {
        engine::Debug::LogError("Ordered Views: You trying add is NULL");
        return;
    }
    Ring& r = R();
    Node* topBefore = r.last;
    Purge();
    // Purge does not refresh, so when a dead top has gone, the view that took its place is shown
    // here.
    if (r.last && r.last != topBefore) Refresh(true);
    if (!r.last) {
        Node* n = NewNode(view, order == 0 ? 1 : order);
        n->prev = n->next = n;
        r.last = n;
        Refresh(false);
        return;
    }
    // Order 0 opens a layer above the top, -1 means layer 1, and another number is the layer
    // itself: with the top at 3, order 0 gives 4, while order 3 joins the top layer and is shown
    // beside it.
    const int layer = order == -1 ? 1 : order == 0 ? r.last->order + 1 : order;
    Node* after = nullptr;
    for (Node* n = r.last; n; n = n->Previous()) {
        // The highest node not above the new layer: in 1, 3, 3, 5 a new 3 goes directly above the
        // second 3.
        if (!after && n->order <= layer) after = n;
        if (!n->value->EqualsView(*view)) continue;
        // The view is already where it was asked to be; otherwise it is taken out and added anew
        // on its new layer.
        if (n->order == layer || (order == 0 && n->order == r.last->order)) return;
        n->Delete(n == r.last);
        AddView(view, order);
        return;
    }
    Node* added = after ? after->InsertAfter(view, layer) : first()->InsertBefore(view, layer);
    if (added == r.last) {
        Refresh(true);
        return;
    }
    const IOrderedView* top = r.last->value;
    engine::Debug::Log("Ordered Views: You added new View with low order and call hide. Your order: " +
                       std::to_string(layer) + " < top order: " + std::to_string(r.last->order) + " of " +
                       engine::TypeNameOf(typeid(*top)));
    added->TryVisibilityChange(false);
}

void OrderedViewsManager::RemoveView(IOrderedView* view) {
    if (!view) {
        engine::Debug::LogError("Ordered Views: You trying remove is NULL view");
        return;
    }
    Ring& r = R();
    Node* topBefore = r.last;
    Purge();
    if (r.last && r.last != topBefore) Refresh(true);
    for (Node* n = r.last; n; n = n->Previous())
        if (n->value->EqualsView(*view)) {
            n->Delete(n == r.last);
            return;
        }
}

void OrderedViewsManager::SetVisibility(bool visible) {
    Ring& r = R();
    if (r.global_visible == visible) return;
    r.global_visible = visible;
    Refresh(false);
}

void OrderedViewsManager::OnFullscreenAdVisibilityChanged(bool adVisible) {
    SetVisibility(!adVisible);
}

// With simple set, the walk stops at the third layer: for 5, 5, 4, 2 both fives are shown, 4 is
// hidden and 2 is not told again. While global_visible is off, simple has no effect, since the
// lower layers no longer end the walk.
void OrderedViewsManager::Refresh(bool simple) {
    Ring& r = R();
    Purge();
    if (!r.last) return;
    Walk walk(r.walking, [&r] { r.Compact(); });
    const int top = r.last->order;
    int layer = top, layers = 1;
    for (Node* n = r.last; n && !n->deleted();) {
        if (n->order != layer) {
            layer = n->order;
            // Below the layer under the top everything is hidden already.
            if (simple && r.global_visible && ++layers > 2) break;
        }
        // Read before the view is told, since its callback may unlink n and clear its links.
        Node* below = n->Previous();
        if (!n->TryVisibilityChange(r.global_visible && n->order == top)) break;
        // A view that changed the ring while it was told has refreshed what it changed.
        if (below && below->deleted()) break;
        n = below;
    }
}

std::vector<IOrderedView*> OrderedViewsManager::Views() {
    std::vector<IOrderedView*> out;
    for (Node* n = first(); n; n = n->next) {
        out.push_back(n->value);
        if (n == last()) break;
    }
    return out;
}

int OrderedViewsManager::LayerOf(const IOrderedView* view) {
    for (Node* n = last(); n; n = n->Previous())
        if (n->value == view) return n->order;
    return 0;
}

// ---- the scene object -----------------------------------------------------------------

void OrderedSceneObject::OnVisibilityChanged(bool visible) {
    {
        // Only this one change of activation is the manager's: the flag must not outlive it,
        // or the object's own enabling and disabling would no longer register it.
        struct Restore {
            bool& flag;
            bool before;
            ~Restore() { flag = before; }
        } restore{ignoreNext, ignoreNext};
        ignoreNext = true;
        gameObject()->SetActive(visible);
    }
    if (visible)
        OnShown.Invoke();
    else
        OnHide.Invoke();
}

void OrderedSceneObject::OnEnable() {
    // Order 0 puts the object on a new layer above the present top, which hides the views below.
    if (!ignoreNext) OrderedViewsManager::AddView(this, 0);
}

void OrderedSceneObject::OnDisable() {
    if (!ignoreNext) OrderedViewsManager::RemoveView(this);
}

void OrderedSceneObject::OnDestroy() {
    // Needed besides OnDisable: an object hidden by the manager is still in the ring, because its
    // OnDisable was told to skip the removal.
    OrderedViewsManager::RemoveView(this);
}

void RegisterOrderedViews() {
    engine::RegisterComponent<OrderedSceneObject>("OrderedSceneObject", [](auto& t) {
        t.Field("order", &OrderedSceneObject::order)
            .Field("OnShown", &OrderedSceneObject::OnShown)
            .Field("OnHide", &OrderedSceneObject::OnHide);
    });
}

}  // namespace framework
