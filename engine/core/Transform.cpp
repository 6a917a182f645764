/*
 * Keeps local placements in an object tree and derives world placement on demand. Setters store a
 * local value and mark the subtree dirty; localToWorldMatrix later rebuilds the cached matrix,
 * going up only as far as the first clean ancestor. World setters convert into the parent's space
 * and then use the local setters. SetParent relinks the tree, then reports changes of activity to
 * the Engine. RectTransform works out its rectangle and local position from the parent's rectangle
 * at each call, so only its matrix is cached.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

void Transform::MarkDirty() {
    // A dirty transform has only dirty descendants, since rebuilding a child's matrix cleans its
    // ancestors first. The walk can therefore stop here, and the descendants' hasChanged is not
    // set again.
    if (dirty_) {
        hasChanged = true;
        return;
    }
    dirty_ = true;
    hasChanged = true;
    for (Transform* c : children_)
        c->MarkDirty();
}

const Matrix4x4& Transform::localToWorldMatrix() const {
    if (dirty_) {
        Matrix4x4 local = Matrix4x4::TRS(localPosition(), localRotation_, localScale_);
        world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        dirty_ = false;
    }
    return world_;
}

void Transform::SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    MarkDirty();
}

void Transform::SetPosition(Vector3 p) {
    // SetLocalPosition is virtual, so under a RectTransform parent this ends up adjusting the
    // anchored position.
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

Quaternion Transform::rotation() const {
    return parent_ ? (parent_->rotation() * localRotation_).normalized() : localRotation_;
}

void Transform::SetRotation(Quaternion q) {
    // World rotation is parent * local, so the local one is inverse(parent) * q.
    SetLocalRotation(parent_ ? (Quaternion::Inverse(parent_->rotation()) * q).normalized() : q);
}

void Transform::SetLocalRotation(Quaternion q) {
    localRotation_ = q.normalized();
    MarkDirty();
}

void Transform::SetLocalScale(Vector3 s) {
    localScale_ = s;
    MarkDirty();
}

// Multiplies the scales axis by axis up the tree and ignores rotations between the levels, so it
// is not an exact world scale when a rotated child sits under an unevenly scaled parent.
Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    for (Transform* p = parent_; p; p = p->parent_)
        s = Vector3::Scale(s, p->localScale_);
    return s;
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int i) const {
    if (i < 0 || i >= childCount()) {
        Debug::LogError("Transform child out of bounds");
        return nullptr;
    }
    return children_[static_cast<size_t>(i)];
}

// A root takes its index from its scene's list of roots; an asset, or a root whose scene is not
// found, reports 0.
int Transform::GetSiblingIndex() const {
    if (parent_) {
        auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
        return static_cast<int>(it - parent_->children_.begin());
    }
    GameObject* g = gameObject();
    if (g->isAsset()) return 0;
    if (auto* s = Engine::Current()->FindScene(g->sceneHandle_)) {
        auto it = std::find(s->roots.begin(), s->roots.end(), g);
        return static_cast<int>(it - s->roots.begin());
    }
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    std::vector<Transform*>* list = parent_ ? &parent_->children_ : nullptr;
    if (list) {
        auto it = std::find(list->begin(), list->end(), this);
        if (it == list->end()) return;
        list->erase(it);
        // Clamped after the erase, when the list is one shorter: with four children,
        // SetAsLastSibling's huge index becomes 3, the end of the remaining three.
        index = std::clamp(index, 0, static_cast<int>(list->size()));
        list->insert(list->begin() + index, this);
        return;
    }
    GameObject* g = gameObject();
    if (g->isAsset()) return;
    if (auto* s = Engine::Current()->FindScene(g->sceneHandle_)) {
        auto it = std::find(s->roots.begin(), s->roots.end(), g);
        if (it == s->roots.end()) return;
        s->roots.erase(it);
        index = std::clamp(index, 0, static_cast<int>(s->roots.size()));
        s->roots.insert(s->roots.begin() + index, g);
    }
}

// Takes the first child with a matching name at each level and never goes back to try a later
// sibling of the same name. An empty part is looked up too, so an empty path or a trailing slash
// asks for a child with an empty name.
Transform* Transform::Find(const std::string& path) const {
    const Transform* cur = this;
    size_t start = 0;
    while (cur && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->gameObject()->name() == part) {
                next = c;
                break;
            }
        cur = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(cur);
}

bool Transform::IsChildOf(const Transform* p) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == p) return true;
    return false;
}

void Transform::SetParent(Transform* p, bool worldPositionStays) {
    if (p == parent_) return;
    // IsChildOf counts the transform itself, so this also refuses making it its own parent.
    if (p && p->IsChildOf(this)) {
        Debug::LogError("Cannot make '" + name() + "' a child of its own descendant");
        return;
    }
    GameObject* g = gameObject();
    if (p && p->gameObject()->isAsset() != g->isAsset()) {
        Debug::LogError("Cannot parent '" + name() + "' between a template and a scene object");
        return;
    }
    // World placement must be read before the links change, because all three values depend on the
    // old parent chain.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    Engine* e = Engine::Current();
    bool wasRoot = parent_ == nullptr;
    if (parent_)
        std::erase(parent_->children_, this);
    else if (!g->isAsset())
        e->DetachRoot(g);
    parent_ = p;
    if (p) {
        p->children_.push_back(this);
        if (!g->isAsset()) {
            int sceneHandle = p->gameObject()->sceneHandle_;
            // The moved object and its descendants take the new parent's scene, which may differ
            // from the one they came from.
            g->Walk(true, [&](const GameObject* x) {
                const_cast<GameObject*>(x)->sceneHandle_ = sceneHandle;
                return true;
            });
        }
    } else if (!g->isAsset()) {
        e->AttachRoot(g, wasRoot ? g->sceneHandle_ : g->sceneHandle_);
    }
    if (worldPositionStays) {
        Vector3 ps = p ? p->lossyScale() : Vector3::one();
        localRotation_ = p ? (Quaternion::Inverse(p->rotation()) * wr).normalized() : wr;
        // Divides out the new parent's scale: world 2 under a parent of 4 becomes local 0.5. A
        // parent axis of zero has no inverse, so the local scale there becomes 0.
        localScale_ = {ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0};
        MarkDirty();
        dirty_ = true;
        SetPosition(wp);
    } else {
        MarkDirty();
    }
    OnParentRectChanged();
    // Activity follows the new parent.
    if (!g->dormant_ && !g->isAsset()) {
        std::vector<GameObject*> changed;
        bool parentActive = p ? p->gameObject()->activeInHierarchy() : true;
        bool before = g->activeInHierarchy();
        // Runs after relinking and collects the objects whose state flipped; hooks are called only
        // when there are some.
        g->UpdateActiveInHierarchy(parentActive, changed);
        if (!changed.empty()) {
            if (g->activeInHierarchy() && !before)
                e->OnActivated(changed);
            else
                e->OnDeactivated(changed);
        }
    }
}

void Transform::DetachChildren() {
    // Works on a copy, because SetParent erases each child from children_ during the loop.
    auto kids = children_;
    for (Transform* c : kids)
        c->SetParent(nullptr, true);
}

// ---- RectTransform ------------------------------------------------------------------

void RectTransform::MarkSubtreeDirty() {
    dirty_ = false;  // force a full walk
    MarkDirty();
}

void RectTransform::SetAnchorMin(Vector2 v) {
    anchorMin_ = v;
    MarkSubtreeDirty();
}
void RectTransform::SetAnchorMax(Vector2 v) {
    anchorMax_ = v;
    MarkSubtreeDirty();
}
void RectTransform::SetPivot(Vector2 v) {
    pivot_ = v;
    MarkSubtreeDirty();
}
void RectTransform::SetAnchoredPosition(Vector2 v) {
    anchoredPosition_ = v;
    MarkSubtreeDirty();
}
void RectTransform::SetSizeDelta(Vector2 v) {
    sizeDelta_ = v;
    MarkSubtreeDirty();
}
void RectTransform::SetRootRect(Vector2 size) {
    // Setting the same size again leaves the subtree's cached matrices valid.
    if (hasRootRect_ && rootSize_ == size) return;
    hasRootRect_ = true;
    rootSize_ = size;
    MarkSubtreeDirty();
}

Rect RectTransform::ParentRect() const {
    if (auto* p = dynamic_cast<const RectTransform*>(parent_)) return p->rect();
    return Rect(0, 0, 0, 0);
}

Rect RectTransform::rect() const {
    Vector2 size;
    if (hasRootRect_) {
        size = rootSize_;
    } else {
        Rect pr = ParentRect();
        // The anchors span a share of the parent and sizeDelta adds to it: parent width 800,
        // anchors 0.25 to 0.75 and sizeDelta 20 give 420. With pivot 0.5 the rectangle then starts
        // at x = -210, since the local origin is the pivot.
        size = {pr.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
                pr.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
    }
    return Rect(-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y);
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    Rect pr = ParentRect();
    Vector2 sd = sizeDelta_;
    // Solves rect()'s size formula for sizeDelta: a wanted 420 with a span of 400 stores 20.
    if (axis == 0)
        sd.x = size - pr.width * (anchorMax_.x - anchorMin_.x);
    else
        sd.y = size - pr.height * (anchorMax_.y - anchorMin_.y);
    SetSizeDelta(sd);
}

Vector3 RectTransform::localPosition() const {
    auto* p = dynamic_cast<const RectTransform*>(parent_);
    // Without a RectTransform parent, or with a root rectangle set, there is nothing to anchor to
    // and the stored position is used as is.
    if (!p || hasRootRect_) return localPosition_;
    Rect pr = p->rect();
    // The reference point lies between the anchors at the pivot's fraction: 0.25 to 0.75 with
    // pivot 0.5 gives 0.5, which in a parent rectangle from -400 to 400 is x = 0, before
    // anchoredPosition is added.
    Vector2 anchorRef{anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x,
                      anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y};
    return {pr.x + pr.width * anchorRef.x + anchoredPosition_.x,
            pr.y + pr.height * anchorRef.y + anchoredPosition_.y, localPosition_.z};
}

void RectTransform::SetLocalPosition(Vector3 p) {
    auto* par = dynamic_cast<const RectTransform*>(parent_);
    if (!par || hasRootRect_) {
        Transform::SetLocalPosition(p);
        return;
    }
    Vector3 cur = localPosition();
    // Anchors stay as they are; anchoredPosition moves by the difference between the wanted and
    // current position, so localPosition() then returns p. Only z is stored directly.
    anchoredPosition_ = anchoredPosition_ + Vector2(p.x - cur.x, p.y - cur.y);
    localPosition_.z = p.z;
    MarkSubtreeDirty();
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
    Rect r = rect();
    out[0] = TransformPoint({r.xMin(), r.yMin(), 0});
    out[1] = TransformPoint({r.xMin(), r.yMax(), 0});
    out[2] = TransformPoint({r.xMax(), r.yMax(), 0});
    out[3] = TransformPoint({r.xMax(), r.yMin(), 0});
}

}  // namespace engine
