#pragma once
// Components: behaviour attached to a GameObject, with lifecycle hooks called by the engine.
//
// Order: Awake when the component first exists in an active hierarchy (at once when added,
// copied or loaded into one; otherwise on the object's first activation), then OnEnable;
// Start once, before the component's first Update, after every object of the same load has
// had Awake; Update, LateUpdate, FixedUpdate each frame while active and enabled; OnDisable
// when disabled or deactivated; OnDestroy when destroyed (only if Awake ran).
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
struct TypeInfo;
GameObject* NewDormantObject(const std::string& name, bool rect, bool asset);

// The engine's per-frame dispatch lists, one per hook a component may override.
enum class DispatchList { Update, LateUpdate, FixedUpdate };
inline constexpr int kDispatchLists = 3;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject* gameObject() const { return go_; }
    Transform* transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(const std::string& t) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool e);
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // Routines hosted by this component: the first step runs at once; they end when this
    // component is destroyed or its object is deactivated. Empty handle if the object is
    // inactive.
    RoutineHandle StartCoroutine(Enumerator routine);
    template <class R, class = std::enable_if_t<std::is_base_of_v<IEnumerator, R>>>
    RoutineHandle StartCoroutine(R&& r) {
        return StartCoroutine(Enumerator(std::make_shared<std::decay_t<R>>(std::move(r))));
    }
    void StopCoroutine(const RoutineHandle& h);
    void StopCoroutine(const Enumerator& routine);
    void StopAllCoroutines();

    // The registered type (null for a type never registered).
    const TypeInfo* GetTypeInfo() const { return type_; }
    std::string TypeName() const;

    // Lifecycle hooks. The base Update/LateUpdate/FixedUpdate take the component out of that
    // dispatch list, so only components that override them cost anything per frame.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update();
    virtual void LateUpdate();
    virtual void FixedUpdate();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationFocus(bool focus) {}
    virtual void OnApplicationQuit() {}
    // Called after the component's fields were filled from a file or copied (before Awake).
    virtual void OnAfterDeserialize() {}

private:
    friend class GameObject;
    friend class Engine;
    friend class SceneLoaderImpl;
    friend struct TypeInfo;
    friend GameObject* NewDormantObject(const std::string&, bool, bool);
    GameObject* go_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;  // OnEnable ran and OnDisable not yet
    bool startQueued_ = false;
    int slots_[kDispatchLists] = {-1, -1, -1};  // index in each dispatch list
    unsigned char skip_ = 0;                    // bit per list: the hook is not overridden
};

}  // namespace engine
