#pragma once
// The key listener agent behind every back-key handler (Escape is the phone's back button).
// Enabled only while it has handlers; silent while a scene transition runs.
#include <list>

#include "engine/core/Input.h"
#include "framework/core/EventAccessor.h"
#include "framework/core/ServiceContainer.h"

namespace framework {

class KeyListener : public AgentObject<KeyListener> {
public:
    static EventAccessor<engine::KeyCode> OnKeyPressed();
    static void AddKey(engine::KeyCode key, SafeEvent<engine::KeyCode>::Handler on_pressed = nullptr);
    static void RemoveKey(engine::KeyCode key);
    static const std::list<engine::KeyCode>& keys_to_check() { return *keys_; }
    static SafeEvent<engine::KeyCode>& on_key_pressed() { return *event_; }
    void Update() override;

protected:
    void OnAgentAwake() override;

private:
    static void Refresh();
    static inline engine::Static<SafeEvent<engine::KeyCode>> event_;
    static inline engine::Static<std::list<engine::KeyCode>> keys_{std::list<engine::KeyCode>{engine::KeyCode::Escape}};
};

// Destroys its object `seconds` after OnStart() (bound to an event by a scene).
class DestroyWithDelay : public engine::Component {
public:
    float seconds = 3;
    void OnStart();
};

// Marks scene objects that must no longer be used: logs an error and deactivates them.
class ObsoletedPrefabComponent : public engine::Component {
public:
    std::string comment;
    void Start() override;
};

}  // namespace framework
