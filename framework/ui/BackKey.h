#pragma once
// The back key (Escape, the phone's back button) everywhere. Open panels stack up and the
// back key closes the topmost one; with none open, the scene's own back action runs (the
// quit question in the menu, the way back in the map and the story scenes). One press does
// one thing, and nothing while a scene transition runs (the key listener is silent then).
//
// A panel joins with one call when it opens and leaves when it closes:
//   framework::BackKey::Push(this, [this] { Close(); });   ...   framework::BackKey::Remove(this);
// or, for a scene object that is open while active, with a BackKeyPanel component on it.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Input.h"
#include "engine/core/PersistentEvent.h"

namespace framework {

class BackKey {
public:
    using Action = std::function<void()>;
    // `owner` opened: while it is the topmost, the back key runs `close` (once: the entry
    // leaves the stack first). Pushing an owner again moves it to the top.
    static void Push(const engine::Object* owner, Action close);
    static void Remove(const engine::Object* owner);
    static bool Contains(const engine::Object* owner);
    static const engine::Object* Top();
    static int OpenCount();
    // What the back key does when no panel is open; the latest live one wins.
    static void SetSceneAction(const engine::Object* owner, Action action);
    static void ClearSceneAction(const engine::Object* owner);
    // One press: closes the topmost panel, else runs the scene action. False when nothing ran.
    static bool Press();
    // Closes the topmost panel only; false when none is open.
    static bool CloseTop();
    static void OnKey(engine::KeyCode key);

private:
    static void Listen();
};

// A scene object that counts as an open panel while it is active. The back key runs
// `onBack`, or deactivates the object when `onBack` has no calls.
class BackKeyPanel : public engine::Component {
public:
    engine::PersistentEvent<> onBack;
    void OnEnable() override;
    void OnDisable() override;
    void Back();
};

}  // namespace framework
