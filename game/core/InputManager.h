#pragma once
// Touch input for the games that follow the finger: the primary pointer of a frame (the first
// touch, or the left mouse button where there is no touch), the press of a frame handed out
// once, the per-scene input manager that keeps the finger's world position and routes touch
// phases to receivers, and the bases of receivers and of explicitly driven controllers.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Input.h"
#include "engine/core/Math.h"
#include "engine/core/Statics.h"

namespace game {

// The primary pointer in this frame. On a desktop the mouse is the first touch: without a
// touch, the left button reads as one (down: began, held: moved, up: ended).
struct Pointer {
    bool present = false;
    engine::TouchPhase phase = engine::TouchPhase::Began;
    engine::Vector2 screen;  // pixels, origin bottom-left

    bool Down() const { return present && phase == engine::TouchPhase::Began; }
    bool Held() const {
        return present && phase != engine::TouchPhase::Ended && phase != engine::TouchPhase::Canceled;
    }
    bool Up() const { return present && phase == engine::TouchPhase::Ended; }
    // Through the main camera; (0, 0) without one.
    engine::Vector2 World() const;

    static Pointer Primary();
};

// True the first time it is asked in a frame: work guarded by it runs at most once a frame,
// however often (or from however many fixed steps) it is called.
class OncePerFrame {
public:
    bool First();

private:
    long long frame_ = -1;
};

// The press of the primary pointer in this frame, handed out once: the object under the
// finger when it went down (topmost collider), else null. A second ask in the same frame, or
// a later frame of the same press, gets null, so one tap is handled exactly once.
class TapOnce {
public:
    engine::Transform* Take();

private:
    OncePerFrame frame_;
};

// A receiver of touch phases. Each handler returns whether it handled the touch.
class InputBase : public engine::Component {
public:
    bool focus = false;

    virtual bool OnTouchDown(engine::Vector2 point);
    virtual bool OnTouchUp(engine::Vector2 point);
    virtual bool OnTouchMove(engine::Vector2 point);
    virtual bool OnTouchExit(engine::Vector2 point);
    bool IsFocused() const { return focus; }
};

// A per-scene game controller driven by explicit calls of its owner.
class BaseController : public engine::Component {
public:
    engine::Ref<engine::GameObject> self;

    virtual void Init() {}
    virtual void Process() {}
    virtual void Release() {}
};

// The finger's world position in every frame and how far it moved since the last one; the
// routing of touch phases to focused receivers and to the receiver under the finger. The
// owning controller calls Process once a frame.
class InputManager : public engine::Component {
public:
    // The manager created last.
    static inline engine::Static<engine::Ref<InputManager>> Instance;

    int touchInputMask = -1;
    std::vector<engine::Ref<InputBase>> focused;
    engine::Vector2 touchPosition;
    engine::Vector2 prevTouchPosition;
    engine::Vector2 deltaPosition;
    bool lockTouchListener = false;

    void Awake() override;

    void Init();
    void Release();
    void LockListener(bool _lock) { lockTouchListener = _lock; }
    bool IsListenerLocked() const { return lockTouchListener; }
    engine::Vector2 GetTouchPosition() const { return touchPosition; }
    engine::Vector2 GetDeltaPosition() const { return deltaPosition; }
    bool HasFocusedObjects() const { return !focused.empty(); }
    void SetFocus(InputBase* _focus);
    void RemoveFocus(InputBase* _focus);
    void ClearFocus() { focused.clear(); }

    // One frame of input work; a second call in the same frame does nothing.
    void Process();
    // Routes one phase to one receiver whose focus equals `focus`; its answer, else false.
    static bool Touch(InputBase* input, engine::TouchPhase phase, engine::Vector2 point, bool focus);

private:
    OncePerFrame frame_;
};

// Markers of the drag games' pieces and places.
class DragGame_Parent : public engine::Component {};
class DragGame_Child : public engine::Component {};

}  // namespace game
