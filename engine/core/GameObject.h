#pragma once
// GameObjects: named nodes of the object tree, owning their components. Free functions below
// (Destroy, Instantiate, FindObjectsOfType…) act on the current world.
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

class GameObject : public Object {
public:
    // A new object in the active scene, alive at once (hooks of components added later run
    // as they are added). With rect, its transform is a RectTransform.
    static GameObject* Create(const std::string& name = "GameObject", bool rect = false);
    // Objects that exist outside every scene: templates loaded from the resource folder.
    bool isAsset() const { return asset_; }

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    Transform* transform() const { return transform_; }
    RectTransform* rectTransform() const;
    Scene scene() const;

    std::string tag = "Untagged";
    int layer = 0;
    bool CompareTag(const std::string& t) const { return tag == t; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AttachComponent(std::move(c), typeid(T));
        return raw;
    }
    // Adds a component of a registered type by name; null for an unknown name.
    Component* AddComponent(const std::string& typeName);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (!c->destroyPending_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->destroyPending_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        Walk(includeInactive, [&](const GameObject* g) {
            found = g->GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        Walk(includeInactive, [&](const GameObject* g) {
            for (auto* c : g->GetComponents<T>()) out.push_back(c);
            return true;
        });
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* g = this; g; g = g->parentObject())
            if (auto* c = g->GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    GameObject* parentObject() const;

    // Finds an active object by name or by path ("Parent/Child") in the loaded scenes.
    static GameObject* Find(const std::string& name);
    static GameObject* FindWithTag(const std::string& tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);

    // Pre-order walk of this subtree; f returns false to stop.
    template <class F>
    bool Walk(bool includeInactive, F&& f) const {
        if (!includeInactive && !activeInHierarchy_ && !asset_) return true;
        if (!f(this)) return false;
        for (Transform* c : transform_->children())
            if (!c->gameObject()->Walk(includeInactive, f)) return false;
        return true;
    }

    ~GameObject() override;

private:
    friend class Engine;
    friend class Transform;
    friend class Component;
    friend class SceneLoaderImpl;
    friend class ObjectCopier;
    friend GameObject* NewDormantObject(const std::string&, bool, bool);
    GameObject() = default;
    void AttachComponent(std::unique_ptr<Component> c, std::type_index type);
    void UpdateActiveInHierarchy(bool parentActive, std::vector<GameObject*>& changed);

    std::string name_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool asset_ = false;
    bool dormant_ = true;  // built but not yet brought to life (loading)
    bool keepAcrossLoads_ = false;
    int sceneHandle_ = 0;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    size_t registryIndex_ = 0;
};

template <class T>
T* Component::GetComponent() const {
    return go_ ? go_->GetComponent<T>() : nullptr;
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return go_ ? go_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
T* Component::GetComponentInParent() const {
    return go_ ? go_->GetComponentInParent<T>() : nullptr;
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return go_ ? go_->GetComponents<T>() : std::vector<T*>{};
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return go_ ? go_->GetComponentsInChildren<T>(includeInactive) : std::vector<T*>{};
}

// Destroys an object or a component at the end of the frame, or `delay` seconds of game time
// later. Destroying an object destroys its children and components.
void Destroy(Object* obj, float delay = 0.0f);
void DestroyImmediate(Object* obj);
// Keeps a root object (and its subtree) alive across single scene loads.
void DontDestroyOnLoad(GameObject* obj);

// Deep copy of an object tree with its components; references inside the tree point into the
// copy. Without a parent the copy is a root of the active scene at the original's world
// placement; with a parent, the local placement is kept unless worldPositionStays.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr, bool worldPositionStays = false);
GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);
Component* InstantiateComponent(const Component* component, Transform* parent, bool worldPositionStays);
// Copies the component's object tree and returns the matching component of the copy.
template <class T>
T* Instantiate(const T* component, Transform* parent = nullptr, bool worldPositionStays = false) {
    return dynamic_cast<T*>(InstantiateComponent(component, parent, worldPositionStays));
}

// Every live (non-template) object, or component of type T, in creation order.
const std::vector<GameObject*>& AllObjectsSnapshot();
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    for (GameObject* g : AllObjectsSnapshot()) {
        if (!g || g->IsDestroyPending()) continue;
        if (!includeInactive && !g->activeInHierarchy()) continue;
        for (auto& c : g->components())
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyPending()) out.push_back(t);
    }
    return out;
}
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    for (GameObject* g : AllObjectsSnapshot()) {
        if (!g || g->IsDestroyPending()) continue;
        if (!includeInactive && !g->activeInHierarchy()) continue;
        if (auto* t = g->GetComponent<T>()) return t;
    }
    return nullptr;
}

}  // namespace engine
