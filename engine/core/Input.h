#pragma once
// Input: touches with phases, mouse buttons and position, keys down/held/up this frame.
// Screen coordinates are pixels with the origin at the bottom-left, y up. Touch 0 and the
// left mouse button are one pointer: a touch also reads as mouse button 0 and the mouse also
// produces touch 0.
#include <array>
#include <deque>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class KeyCode {
    None = 0,
    Backspace,
    Tab,
    Return,
    Escape,
    Space,
    Delete,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    Mouse0,
    Mouse1,
    Mouse2,
    Count
};
// Key by name ("escape", "space", "a", "f1", "return"…); None when unknown.
KeyCode KeyCodeFromName(const std::string& name);
std::string KeyCodeName(KeyCode k);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;
    Vector2 rawPosition;
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
};

// Raw events from a backend, applied at the start of a frame.
struct InputEvent {
    enum Type { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, KeyPress, Pause, Resume, FocusLost, FocusGained, Quit,
                Scroll };
    InputEvent() = default;
    InputEvent(Type t, Vector2 p = {}, KeyCode k = KeyCode::None, int b = 0) : type(t), position(p), key(k), button(b) {}
    Type type = PointerMove;
    Vector2 position;  // screen pixels, origin bottom-left
    KeyCode key = KeyCode::None;
    int button = 0;
    Vector2 scroll;  // Scroll: wheel steps, y > 0 away from the user
};

class InputState {
public:
    void Queue(const InputEvent& e) { queue_.push_back(e); }
    // Applies queued events for a new frame. A press and release of the same pointer or key
    // never land in one frame: the release waits for the next, so every tap is seen.
    // Application events (pause, focus, quit) are handed back to the caller.
    std::vector<InputEvent> BeginFrame();

    bool mouseButton[3] = {}, mouseDown[3] = {}, mouseUp[3] = {};
    Vector2 mousePosition;
    Vector2 mouseScrollDelta;  // wheel steps this frame
    std::vector<Touch> touches;
    std::array<bool, static_cast<size_t>(KeyCode::Count)> held{}, down{}, up{};
    bool anyKeyDown = false;
    // Set while something above the whole game owns the screen (a full-screen ad): the game's
    // readers (Input) see no pointer and no key; the owner reads this state itself.
    bool captured = false;

private:
    std::deque<InputEvent> queue_;
    std::vector<KeyCode> releaseNext_;
    bool pointerDown_ = false;
    Vector2 lastPointer_;
    bool pointerMovedThisFrame_ = false;
};

class Input {
public:
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector3 mousePosition();
    static Vector2 mouseScrollDelta();
    static int touchCount();
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();
    static bool GetKey(KeyCode k);
    static bool GetKeyDown(KeyCode k);
    static bool GetKeyUp(KeyCode k);
    static bool anyKey();
    static bool anyKeyDown();
    static bool touchSupported() { return true; }
    // See InputState::captured.
    static void SetCaptured(bool captured);
    static bool captured();
    static bool multiTouchEnabled() { return false; }
};

}  // namespace engine
