/*
 * Builds, switches, searches and frees the nodes of the object tree and their components. An
 * object starts dormant, with just its transform in slot 0; Create makes it a root of the active
 * scene and hands it to the engine to be brought to life. After that, SetActive and SetEnabled
 * store a flag and pass real changes on to the engine, whose object list, routines and start queue
 * the code here shares. DestroyNow works in passes over a subtree: mark, disable, call OnDestroy,
 * unlink, and free the memory last.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"

namespace engine {

namespace {
// Counts up from 1 and is never wound back, so 0 is never handed out as an id.
uint64_t g_nextId = 1;
}

Object::Object() : life_(std::make_shared<ObjectLife>()), id_(g_nextId++) {
    life_->ptr = this;
}
Object::~Object() {
    // Runs after the derived destructors, so holders of life_ can still reach the object while its
    // components are freed, and see null from here on.
    life_->ptr = nullptr;
}

// ---- GameObject ---------------------------------------------------------------------

GameObject* NewDormantObject(const std::string& name, bool rect, bool asset) {
    // The caller owns the result: it is in no scene and no list yet, and dormant_ keeps its
    // default of true.
    auto* g = new GameObject();
    g->name_ = name;
    g->asset_ = asset;
    std::unique_ptr<Transform> t = rect ? std::make_unique<RectTransform>() : std::make_unique<Transform>();
    t->go_ = g;
    // The transform does not pass through AttachComponent, so its owner and type are filled in by
    // hand.
    t->type_ = TypeRegistry::Find(rect ? std::type_index(typeid(RectTransform))
                                       : std::type_index(typeid(Transform)));
    g->transform_ = t.get();
    // The transform must stay in slot 0, because AttachComponent replaces it there and the
    // destructor relies on it being last to go.
    g->components_.push_back(std::move(t));
    return g;
}

// Deletes a tree that never came to life (or a template): no hooks.
void DeleteDormantTree(GameObject* g) {
    if (!g) return;
    // A copy of the child list, so the loop does not read a list that belongs to a node being
    // freed. The link from g's own parent is left alone; a caller with a parent must cut it first,
    // as DestroyNow does.
    auto children = g->transform()->children();
    for (Transform* c : children)
        DeleteDormantTree(c->gameObject());
    delete g;
}

GameObject* GameObject::Create(const std::string& name, bool rect) {
    Engine* e = Engine::Current();
    GameObject* g = NewDormantObject(name, rect, false);
    e->AttachRoot(g, e->activeScene);
    e->BringToLife({g});
    return g;
}

// The explicit loop is needed because the standard does not fix the order in which a vector
// destroys its elements. Components freed earlier can still reach the transform.
GameObject::~GameObject() {
    // Components go in reverse order, the transform last.
    while (!components_.empty())
        components_.pop_back();
}

RectTransform* GameObject::rectTransform() const {
    return dynamic_cast<RectTransform*>(transform_);
}

GameObject* GameObject::parentObject() const {
    return transform_->parent() ? transform_->parent()->gameObject() : nullptr;
}

Scene GameObject::scene() const {
    return Scene(asset_ ? 0 : sceneHandle_);
}

// Collects the objects whose state really flips, parents before children. With a parent switched
// off, a child whose own flag is on turns inactive and is listed, while a child that was already
// off is not.
void GameObject::UpdateActiveInHierarchy(bool parentActive, std::vector<GameObject*>& changed) {
    bool now = parentActive && activeSelf_ && !dormant_ && !asset_;
    if (now != activeInHierarchy_) {
        activeInHierarchy_ = now;
        changed.push_back(this);
    }
    for (Transform* c : transform_->children())
        c->gameObject()->UpdateActiveInHierarchy(now, changed);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // A dormant object or a template just remembers the flag; no hooks are due.
    if (dormant_ || asset_) return;
    GameObject* p = parentObject();
    std::vector<GameObject*> changed;
    // A root counts as having an active parent. Under an inactive parent nothing flips, so the
    // list stays empty and the engine is not called.
    UpdateActiveInHierarchy(p ? p->activeInHierarchy_ : true, changed);
    if (changed.empty()) return;
    Engine* e = Engine::Current();
    if (active)
        e->OnActivated(changed);
    else
        e->OnDeactivated(changed);
}

void GameObject::AttachComponent(std::unique_ptr<Component> c, std::type_index type) {
    c->go_ = this;
    // Already set when the component was added by type name, so the lookup is needed just for the
    // template version.
    if (!c->type_) c->type_ = TypeRegistry::Find(type);
    if (auto* t = dynamic_cast<Transform*>(c.get())) {
        // A rect transform replaces a plain one, keeping its place in the tree.
        auto* rt = dynamic_cast<RectTransform*>(t);
        if (!rt || dynamic_cast<RectTransform*>(transform_)) {
            Debug::LogError("'" + name_ + "' already has a transform");
            return;
        }
        // The old transform is read until the end of this block. Its links are moved over first: a
        // parent's list of [a, old, b] becomes [a, rt, b], so the sibling order holds, and each
        // child is pointed at the new parent.
        Transform* old = transform_;
        rt->localPosition_ = old->localPosition_;
        rt->localRotation_ = old->localRotation_;
        rt->localScale_ = old->localScale_;
        rt->parent_ = old->parent_;
        rt->children_ = old->children_;
        if (rt->parent_) std::replace(rt->parent_->children_.begin(), rt->parent_->children_.end(), old, t);
        for (Transform* ch : rt->children_)
            ch->parent_ = rt;
        transform_ = rt;
        // This assignment frees the old transform, so nothing may point to it by now.
        components_[0] = std::move(c);
        return;
    }
    Component* raw = c.get();
    components_.push_back(std::move(c));
    // The component is stored without hooks. On a live but inactive object awoken_ stays false as
    // well, so Awake has not run yet.
    if (dormant_ || asset_) return;
    if (activeInHierarchy_) {
        // Set before the hook, so that a SetEnabled call made inside Awake gets past its own
        // awoken_ check.
        raw->awoken_ = true;
        Guarded([&] { raw->Awake(); });
        // Awake may have disabled, enabled or destroyed the component or switched the object off,
        // so the state is read afresh; the live_ test avoids enabling it twice.
        if (raw->enabled_ && !raw->live_ && activeInHierarchy_ && !raw->destroyPending_)
            Engine::Current()->EnableComponent(raw);
    }
}

Component* GameObject::AddComponent(const std::string& typeName) {
    const TypeInfo* t = TypeRegistry::Find(typeName);
    // A registered type that has no create function is treated like an unknown name.
    if (!t || !t->create) {
        Debug::LogError("unknown component type '" + typeName + "'");
        return nullptr;
    }
    auto c = t->create();
    Component* raw = c.get();
    c->type_ = t;
    AttachComponent(std::move(c), t->type);
    return raw;
}

GameObject* GameObject::Find(const std::string& name) {
    Engine* e = Engine::Current();
    // Any slash makes the name a path, so an object whose own name contains a slash cannot be
    // found here.
    bool path = name.find('/') != std::string::npos;
    for (GameObject* g : e->objects) {
        if (!g || !g->activeInHierarchy_) continue;
        if (!path) {
            if (g->name_ == name) return g;
            continue;
        }
        // A path: the last element names the object, the rest its ancestors.
        std::string rest = name;
        bool absolute = !rest.empty() && rest[0] == '/';
        if (absolute) rest.erase(0, 1);
        const GameObject* cur = g;
        bool ok = true;
        // Matches from the last element upwards. For "A/B", g must be named B and its parent A; A
        // may itself sit anywhere in the tree.
        while (!rest.empty()) {
            auto pos = rest.rfind('/');
            std::string part = pos == std::string::npos ? rest : rest.substr(pos + 1);
            rest = pos == std::string::npos ? "" : rest.substr(0, pos);
            if (!cur || cur->name_ != part) {
                ok = false;
                break;
            }
            cur = cur->parentObject();
        }
        // With a leading slash the climb must have run past the top: "/A/B" matches just when A is
        // a root, which leaves cur null.
        if (ok && (!absolute || !cur)) return g;
    }
    return nullptr;
}

GameObject* GameObject::FindWithTag(const std::string& tag) {
    // The list may hold null slots, so each entry is tested. The first match in list order wins.
    for (GameObject* g : Engine::Current()->objects)
        if (g && g->activeInHierarchy_ && g->tag == tag) return g;
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag) {
    std::vector<GameObject*> out;
    for (GameObject* g : Engine::Current()->objects)
        if (g && g->activeInHierarchy_ && g->tag == tag) out.push_back(g);
    return out;
}

const std::vector<GameObject*>& AllObjectsSnapshot() {
    // Despite the name this is the engine's own list, not a copy: it can change while a caller
    // loops over it, and entries may be null.
    return Engine::Current()->objects;
}

// ---- Component ----------------------------------------------------------------------

Transform* Component::transform() const {
    return go_ ? go_->transform() : nullptr;
}
const std::string& Component::name() const {
    // The result is a reference, so a component without an object needs a string that outlives the
    // call.
    static const std::string none;
    return go_ ? go_->name() : none;
}
const std::string& Component::tag() const {
    static const std::string none;
    return go_ ? go_->tag : none;
}
bool Component::CompareTag(const std::string& t) const {
    return go_ && go_->tag == t;
}

void Component::SetEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    // The flag is stored in any case, but the engine is told just when the component has awoken on
    // a live, active object. Otherwise the flag waits to be read later, as AttachComponent does
    // after Awake.
    if (!go_ || go_->dormant_ || go_->asset_ || !go_->activeInHierarchy_ || !awoken_) return;
    if (e)
        Engine::Current()->EnableComponent(this);
    else
        Engine::Current()->DisableComponent(this);
}

bool Component::isActiveAndEnabled() const {
    // Reads the engine's running state, not the flag, so an enabled component on an inactive
    // object gives false.
    return live_;
}

std::string Component::TypeName() const {
    return type_ ? type_->name : ExceptionTypeName(std::runtime_error(""));
}

RoutineHandle Component::StartCoroutine(Enumerator routine) {
    return Engine::Current()->StartRoutine(this, std::move(routine));
}

void Component::StopCoroutine(const RoutineHandle& h) {
    // A handle whose routine is gone, or whose routine was started by another component, is
    // ignored.
    if (auto s = h.Lock(); s && s->hostRaw == this) Engine::Current()->StopRoutine(*s);
}

void Component::StopCoroutine(const Enumerator& routine) {
    if (!routine) return;
    for (auto& r : Engine::Current()->routines)
        if (r->hostRaw == this && r->root == routine && !r->finished) Engine::Current()->StopRoutine(*r);
}

void Component::StopAllCoroutines() {
    Engine::Current()->StopRoutinesOf(this);
}

// ---- destruction --------------------------------------------------------------------

void Destroy(Object* obj, float delay) {
    if (obj) Engine::Current()->ScheduleDestroy(obj, delay);
}

void DestroyImmediate(Object* obj) {
    if (obj) Engine::Current()->DestroyNow(obj);
}

void Engine::DestroyNow(Object* obj) {
    // Stops re-entry: a hook that destroys the same object again ends here.
    if (!obj || obj->dying_) return;
    if (auto* c = dynamic_cast<Component*>(obj)) {
        GameObject* g = c->go_;
        if (!g) return;
        if (dynamic_cast<Transform*>(c)) {
            Debug::LogError("Can't destroy the Transform of '" + g->name() + "'; destroy the object instead");
            return;
        }
        if (g->asset_) {
            Debug::LogError("Destroying a component of a template is not permitted");
            return;
        }
        // Both marks come before the hooks, so GetComponent already skips this component while
        // they run.
        c->dying_ = true;
        c->destroyPending_ = true;
        if (c->live_) DisableComponent(c);
        // A component that never awoke gets no OnDestroy.
        if (c->awoken_) Guarded([&] { c->OnDestroy(); });
        StopRoutinesOf(c);
        RemoveFromLists(c);
        // The slot is emptied rather than erased, which keeps the queue's length and the positions
        // of the other entries.
        std::replace(startQueue.begin(), startQueue.end(), c, static_cast<Component*>(nullptr));
        // Looked up after the hooks, since they may have changed the component list. Erasing the
        // entry frees c, so it has to be the last step.
        auto it = std::find_if(g->components_.begin(), g->components_.end(),
                               [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
        if (it != g->components_.end()) g->components_.erase(it);
        return;
    }
    auto* root = dynamic_cast<GameObject*>(obj);
    if (!root || root->asset_) return;
    if (root->dormant_) {
        // Dormant trees were never brought to life, so unlinking and freeing is enough.
        if (Transform* p = root->transform_->parent_) std::erase(p->children_, root->transform_);
        DeleteDormantTree(root);
        return;
    }
    // Everything in the subtree is marked first, so hooks that destroy again do nothing.
    std::vector<GameObject*> all;
    // Includes inactive objects, parents first. The list is fixed before any hook runs, so objects
    // that hooks attach later are not in it.
    root->Walk(true, [&](const GameObject* x) {
        all.push_back(const_cast<GameObject*>(x));
        return true;
    });
    for (GameObject* g : all) {
        g->dying_ = true;
        g->destroyPending_ = true;
    }
    // Remembered first, because the next loop clears the flags. Every object already reads as
    // inactive when the first component is disabled, so a component added by a hook is not awoken.
    std::vector<GameObject*> wasActive;
    for (GameObject* g : all)
        if (g->activeInHierarchy_) wasActive.push_back(g);
    for (GameObject* g : wasActive)
        g->activeInHierarchy_ = false;
    // The index loop copes with hooks that add components: growing the vector would break an
    // iterator. All disabling ends before the first OnDestroy.
    for (GameObject* g : wasActive)
        for (size_t i = 0; i < g->components_.size(); ++i)
            if (g->components_[i]->live_) DisableComponent(g->components_[i].get());
    for (GameObject* g : all)
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            if (c->awoken_) Guarded([&] { c->OnDestroy(); });
        }
    // Out of the registries and the tree, then freed.
    for (GameObject* g : all) {
        UnregisterObject(g);
        for (auto& c : g->components_) {
            StopRoutinesOf(c.get());
            RemoveFromLists(c.get());
            std::replace(startQueue.begin(), startQueue.end(), c.get(), static_cast<Component*>(nullptr));
        }
    }
    for (GameObject* g : all) {
        // Links inside the dying subtree need no cutting here; just the root, or an object now
        // under a surviving parent or under none, is taken out.
        Transform* t = g->transform_;
        // A hook may have moved an object of the subtree elsewhere: unlink it from there.
        if (t->parent_ && (g == root || !t->parent_->gameObject()->dying_))
            std::erase(t->parent_->children_, t);
        else if (!t->parent_)
            DetachRoot(g);
    }
    for (GameObject* g : all) {
        // Children that hooks attached to a dying object are unlinked, not leaked.
        for (Transform* ch : g->transform_->children_)
            if (!ch->gameObject()->dying_) {
                // The survivor becomes a root of the active scene, so it must not keep a pointer
                // to the parent about to be freed.
                ch->parent_ = nullptr;
                AttachRoot(ch->gameObject(), activeScene);
            }
        g->transform_->children_.clear();
        g->transform_->parent_ = nullptr;
    }
    // Freed in a pass of its own, because the loops above still read the dying marks of parents
    // and children.
    for (GameObject* g : all)
        delete g;
}

void DontDestroyOnLoad(GameObject* g) {
    if (!g || g->isAsset()) return;
    Engine* e = Engine::Current();
    if (g->transform()->parent()) {
        Debug::LogWarning("DontDestroyOnLoad only works for root objects: '" + g->name() + "'");
        return;
    }
    // The scene is made on first use, and again if its handle no longer leads to a scene.
    if (e->dontDestroyScene < 0 || !e->FindScene(e->dontDestroyScene))
        e->dontDestroyScene = e->NewScene("DontDestroyOnLoad", -1).handle;
    // Detached first, so the object is not a root of two scenes at once.
    e->DetachRoot(g);
    e->AttachRoot(g, e->dontDestroyScene);
}

}  // namespace engine
