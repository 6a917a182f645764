#pragma once
// The persistent service container ("ServiceContainer", kept across scene loads) with its
// input event system and the service canvas, and the agent pattern: singleton components
// on the container, created on first use.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Statics.h"

namespace framework {

class ServiceContainer {
public:
    static engine::GameObject* gameObject();
    template <class T>
    static T* AddComponent() {
        return gameObject()->AddComponent<T>();
    }
    // Copies a template under the container, keeping its local placement.
    static engine::GameObject* Instantiate(const engine::GameObject* tpl);
    // Copies a template into the service canvas; with placeFirst it becomes the first child,
    // so every other service UI draws above it.
    static engine::GameObject* InstantiateUI(const engine::GameObject* tpl, bool placeFirst);
    static void CheckContainer();
    static void CheckCanvas();
    static engine::GameObject* container() { return container_->get(); }
    static engine::RectTransform* canvas_container() { return canvas_->get(); }

private:
    static inline engine::Static<engine::Ref<engine::GameObject>> container_;
    static inline engine::Static<engine::Ref<engine::RectTransform>> canvas_;
};

// Refuses to destroy the service container; agents use this in place of the engine's.
void AgentDestroy(engine::Object* obj, float delay = 0.0f);

template <class T>
class AgentObject : public engine::Component {
public:
    static T* agent() { return agent_->get(); }
    explicit operator bool() const { return true; }

    static void CheckAgent() {
        if (!agent()) ServiceContainer::AddComponent<T>();
    }
    static bool CheckAgent(const std::string& path) { return CheckFromTemplate(path, false, false); }
    static bool CheckUIAgent(const std::string& path, bool placeFirst) { return CheckFromTemplate(path, true, placeFirst); }
    static void Destroy(engine::Object* obj, float delay = 0.0f) { AgentDestroy(obj, delay); }

    void Awake() final {
        if (agent() && agent() != this) {
            // A second one: only the component goes, not its object.
            duplicate_ = true;
            SetEnabled(false);
            engine::Destroy(this);
            return;
        }
        *agent_ = static_cast<T*>(this);
        OnAgentAwake();
    }
    void OnDestroy() final {
        if (duplicate_) return;
        OnAgentDestroy();
        if (agent() == this) *agent_ = nullptr;
    }
    bool IsDuplicate() const { return duplicate_; }

protected:
    virtual void OnAgentAwake() {}
    virtual void OnAgentDestroy() {}

private:
    static bool CheckFromTemplate(const std::string& path, bool ui, bool placeFirst) {
        if (agent()) return true;
        engine::GameObject* tpl = engine::Resources::LoadTemplate(path);
        if (!tpl) {
            engine::Debug::LogWarning(TypeLabel() + ": no template found at the path \"" + path + "\"");
            return false;
        }
        if (ui) ServiceContainer::InstantiateUI(tpl, placeFirst);
        else ServiceContainer::Instantiate(tpl);
        return true;
    }
    static std::string TypeLabel() { return engine::TypeNameOf(typeid(T)); }
    static inline engine::Static<engine::Ref<T>> agent_;
    bool duplicate_ = false;
};

}  // namespace framework
